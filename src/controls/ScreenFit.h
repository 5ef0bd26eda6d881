#pragma once
// Windows kept on the screens as they are now: a rectangle stored under
// another scale factor, on a larger or a missing monitor, is moved onto the
// screen that shows most of it (else the primary) and shrunk to that
// screen's available area, its window frame included.

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

namespace tq {

// Left and top inside, right and bottom just outside, in screen pixels.
struct FrameRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int64_t Width() const { return std::int64_t{right} - left; }
    std::int64_t Height() const { return std::int64_t{bottom} - top; }
    bool operator==(const FrameRect&) const = default;
};

// One screen whole, and the part of it windows may take.
struct ScreenArea {
    FrameRect whole;
    FrameRect available;
    bool operator==(const ScreenArea&) const = default;
};

struct ScreenLayout {
    // The primary screen whole, and the part of it windows may take.
    FrameRect primary;
    FrameRect available;
    // Every screen, the primary among them.
    std::vector<ScreenArea> screens;
};

// What the desktop draws around a window's own rectangle (title bar, borders).
struct FrameMargins {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const FrameMargins&) const = default;
};

// The smallest size a window can take; a window that cannot shrink as far
// as the screen keeps its top left corner, with its title, on it.
struct MinimumSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// `rect` (not empty) moved and, where needed, shrunk so that it and its
// frame lie wholly in one screen's available area.
FrameRect FitOnScreens(const FrameRect& rect, const ScreenLayout& layout,
                       const FrameMargins& margins = {}, const MinimumSize& minimum = {});

// The screens as the desktop has them now.
ScreenLayout CurrentScreens();

// Whether the window system lets programs place their windows; the others
// take a window's size alone.
bool CanPlaceWindows();

// `window` (a top-level widget) moved and shrunk onto a screen with the
// frame the desktop draws around it now; its rectangle afterwards.
FrameRect FitWindowOnScreens(QWidget& window);

// Whether an event of the window a popup stands over takes the popup away:
// the window hidden, deactivated or minimised.
bool TakesPopupAway(const QEvent& event, const QWidget& window);

// Fits its window again whenever the desktop reports another frame for it,
// as it does once it has shown the window: a window placed before it showed
// keeps its title on the screen, and one the user moves stays where it is.
class ScreenKeeper final : public QObject {
public:
    explicit ScreenKeeper(QWidget& window);
    // Fits again at the next report, whatever frame it tells.
    void Restart() { fittedFor_.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::optional<FrameMargins> fittedFor_;
};

}  // namespace tq
