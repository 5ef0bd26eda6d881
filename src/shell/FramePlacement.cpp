/*
 * Picks the frame's opening rectangle in two steps: a usability test decides between the stored
 * rectangle and a default, then FitOnScreens adjusts whichever won.
 */
#include "shell/FramePlacement.h"

#include <algorithm>

namespace tq {

namespace {

constexpr std::int32_t kDefaultWidth = 630;
constexpr std::int32_t kDefaultHeight = 550;
constexpr std::int32_t kCornerGap = 10;
constexpr std::int64_t kEdge = 5;

// The value is an offset from the screen's own start, so one beyond either edge counts as at it.
// For a size of 1920 that means up to 5, or 1915 and more.
bool AtEdge(std::int64_t value, std::int64_t size) {
    return value <= kEdge || value >= size - kEdge;
}

// The comparisons are strict, so rectangles that merely touch do not overlap.
bool Overlaps(const FrameRect& a, const FrameRect& b) {
    return std::max<std::int64_t>(a.left, b.left) < std::min<std::int64_t>(a.right, b.right) &&
           std::max<std::int64_t>(a.top, b.top) < std::min<std::int64_t>(a.bottom, b.bottom);
}

}  // namespace

// For an available area from 0, 0 to 1920, 1040 this gives left 1280, top 480, right 1910 and
// bottom 1030.
FrameRect DefaultFrameRect(const ScreenLayout& layout) {
    const FrameRect& work = layout.available;
    return FrameRect{work.right - kCornerGap - kDefaultWidth,
                     work.bottom - kCornerGap - kDefaultHeight, work.right - kCornerGap,
                     work.bottom - kCornerGap};
}

bool IsUsableFrameRect(const FrameRect& rect, const ScreenLayout& layout) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    // The primary screen comes first, so it is the one measured against when the rectangle
    // overlaps several.
    std::vector<FrameRect> screens{layout.primary};
    for (const ScreenArea& screen : layout.screens)
        screens.push_back(screen.whole);
    // The screen the rectangle shows on: the edges are that screen's. One on
    // no screen is moved onto one as it is.
    const auto shown = std::find_if(screens.begin(), screens.end(), [&](const FrameRect& screen) {
        return Overlaps(rect, screen);
    });
    if (shown == screens.end())
        return true;
    // Both edges must be at the screen's: on a height of 1080, 3 to 1076 is refused but 3 to 900
    // passes.
    if (AtEdge(std::int64_t{rect.top} - shown->top, shown->Height()) &&
        AtEdge(std::int64_t{rect.bottom} - shown->top, shown->Height()))
        return false;
    if (AtEdge(std::int64_t{rect.left} - shown->left, shown->Width()) &&
        AtEdge(std::int64_t{rect.right} - shown->left, shown->Width()))
        return false;
    return true;
}

FrameRect ChooseFrameRect(const std::optional<FrameRect>& stored, const ScreenLayout& layout,
                          const FrameMargins& margins, const MinimumSize& minimum) {
    const FrameRect chosen =
        stored && IsUsableFrameRect(*stored, layout) ? *stored : DefaultFrameRect(layout);
    return FitOnScreens(chosen, layout, margins, minimum);
}

}  // namespace tq
