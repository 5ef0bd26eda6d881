/*
 * Keeps windows, frame included, inside the available area of a screen. FitOnScreens is plain
 * arithmetic on rectangles: it picks a screen by overlap and fits each direction with FitSide.
 * FitWindowOnScreens feeds it a real window's geometry and applies the result. ScreenKeeper calls
 * that from the window's own events, once for each change of its frame margins.
 */
#include "controls/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace tq {

namespace {

// The area shared by `rect` grown by `margins` and `area`.
std::int64_t OverlapArea(const FrameRect& rect, const FrameMargins& margins,
                         const FrameRect& area) {
    // Widened to 64 bits before adding, so that coordinates near the 32-bit limits do not
    // overflow.
    const std::int64_t width =
        std::min<std::int64_t>(std::int64_t{rect.right} + margins.right, area.right) -
        std::max<std::int64_t>(std::int64_t{rect.left} - margins.left, area.left);
    const std::int64_t height =
        std::min<std::int64_t>(std::int64_t{rect.bottom} + margins.bottom, area.bottom) -
        std::max<std::int64_t>(std::int64_t{rect.top} - margins.top, area.top);
    // Both sides are tested, because two negative ones would multiply to a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

// One side of the fit: the length shrunk to the room (never below the
// minimum), then the start moved so that the far edge lies inside, and then
// the near one, which wins for a window that cannot shrink enough.
void FitSide(std::int64_t start, std::int64_t length, std::int64_t areaStart, std::int64_t areaEnd,
             std::int64_t marginBefore, std::int64_t marginAfter, std::int64_t minimum,
             std::int32_t& fittedStart, std::int32_t& fittedEnd) {
    // In an area from 0 to 1000 with margins of 10, a start of 900 and a length of 300 fit the
    // room of 980, and the start moves back to 1000 - 10 - 300 = 690. With a minimum of 1200 the
    // start would be -210, is raised to 10, and the far edge ends outside at 1210.
    const std::int64_t room = areaEnd - areaStart - marginBefore - marginAfter;
    const std::int64_t fitted = std::max({std::min(length, room), minimum, std::int64_t{1}});
    std::int64_t at = std::min(start, areaEnd - marginAfter - fitted);
    at = std::max(at, areaStart + marginBefore);
    fittedStart = static_cast<std::int32_t>(at);
    fittedEnd = static_cast<std::int32_t>(at + fitted);
}

FrameRect RectOf(const QRect& rect) {
    // QRect::right() is left + width - 1, so the outside edges are computed from the width and
    // height.
    return FrameRect{rect.left(), rect.top(), rect.left() + rect.width(),
                     rect.top() + rect.height()};
}

FrameMargins MarginsOf(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    // Both right edges are inclusive, so the difference is exact. Before the window system has
    // added a frame, the two rectangles agree and the margins are 0.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

}  // namespace

FrameRect FitOnScreens(const FrameRect& rect, const ScreenLayout& layout,
                       const FrameMargins& margins, const MinimumSize& minimum) {
    // The screen that shows most of it; a window on none goes to the primary.
    FrameRect area = layout.available;
    std::int64_t shown = 0;
    for (const ScreenArea& screen : layout.screens) {
        const std::int64_t overlap = OverlapArea(rect, margins, screen.available);
        // A strict comparison: on a tie the earlier screen stays, and with no overlap the
        // primary's area does.
        if (overlap > shown) {
            shown = overlap;
            area = screen.available;
        }
    }
    FrameRect fitted;
    FitSide(rect.left, rect.Width(), area.left, area.right, margins.left, margins.right,
            minimum.width, fitted.left, fitted.right);
    FitSide(rect.top, rect.Height(), area.top, area.bottom, margins.top, margins.bottom,
            minimum.height, fitted.top, fitted.bottom);
    return fitted;
}

ScreenLayout CurrentScreens() {
    ScreenLayout layout;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return layout;
    layout.primary = RectOf(primary->geometry());
    layout.available = RectOf(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        layout.screens.push_back({RectOf(screen->geometry()), RectOf(screen->availableGeometry())});
    return layout;
}

bool CanPlaceWindows() {
    // Wayland does not let a client position its own top-level windows. Matching the start of the
    // name also covers variants such as wayland-egl.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

FrameRect FitWindowOnScreens(QWidget& window) {
    const FrameRect now = RectOf(window.geometry());
    // The larger of the layout's hint and the set minimum in each direction, which also replaces
    // the -1 of a missing hint.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    const FrameRect fitted =
        FitOnScreens(now, CurrentScreens(), MarginsOf(window), {least.width(), least.height()});
    // Leaving here spares a window that already fits needless move and resize events.
    if (fitted == now)
        return now;
    const QRect rect(fitted.left, fitted.top, static_cast<int>(fitted.Width()),
                     static_cast<int>(fitted.Height()));
    if (CanPlaceWindows())
        window.setGeometry(rect);
    else
        window.resize(rect.size());
    // Where windows cannot be placed, the returned position is the computed one, not one the
    // window took.
    return fitted;
}

// As a child of the window, the keeper is destroyed with it, so the reference stays valid.
ScreenKeeper::ScreenKeeper(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
}

bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != &window_ ||
        (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
        return false;
    // In these states the geometry is not the user's normal one, so it is left alone; a later
    // event tries again.
    if (!window_.isVisible() || window_.isMinimized() || window_.isMaximized() ||
        window_.isFullScreen())
        return false;
    const FrameMargins margins = MarginsOf(window_);
    // With unchanged margins nothing is fitted, so the user may still drag the window partly off
    // the screen.
    if (fittedFor_ == margins)
        return false;
    // Stored before fitting, because the fit can send move and resize events back into this
    // filter, which then stop at the test above.
    fittedFor_ = margins;
    FitWindowOnScreens(window_);
    return false;
}

bool TakesPopupAway(const QEvent& event, const QWidget& window) {
    switch (event.type()) {
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            return true;
        case QEvent::WindowStateChange:
            // Of the state changes only minimising counts; maximising leaves the popup open.
            return window.isMinimized();
        default:
            return false;
    }
}

}  // namespace tq
