/*
 * Picks the balloon's side from the screen edges it would cross, places the tip inside the window,
 * and gets the window's position as the point minus the tip. Body, content and pointer follow from
 * the same side, relative to the window's corner. Screen sums run in 64 bits and are clamped
 * before they are narrowed.
 */
#include "result_tip/BalloonLayout.h"

#include <algorithm>
#include <climits>

namespace tq {

namespace {

// Far beyond any screen, and small enough that no sum below overflows.
constexpr std::int32_t kLargest = 1 << 24;
// The pointer's base is 12 pixels wide.
constexpr std::int32_t kHalfBase = 6;

}  // namespace

BalloonLayout LayOutBalloon(gfx::Point point, std::int32_t contentWidth, std::int32_t contentHeight,
                            const gfx::Rect& screen) {
    const std::int64_t px = point.x;
    const std::int64_t py = point.y;
    const std::int64_t vx = screen.x;
    const std::int64_t vr = vx + screen.width;
    const std::int64_t vb = static_cast<std::int64_t>(screen.y) + screen.height;
    // A negative size counts as 0, so the smallest balloon is 12 wide and 28 high.
    const std::int32_t cw = std::clamp(contentWidth, 0, kLargest);
    const std::int32_t ch = std::clamp(contentHeight, 0, kLargest);
    const std::int32_t w = cw + 2 * kBalloonMargin;
    const std::int32_t h = ch + 2 * kBalloonMargin + kBalloonBand;

    std::int32_t code = 0;
    // On a screen from 0 to 1000 with w = 212 and px = 900, the right edge would be 212 + 900 - 16
    // = 1096, too far. Hung to the left it starts at 900 - 212 + 16 = 704, which fits, so the code
    // is 1.
    if (w + px - kBalloonBand > vr)
        code = px - w + kBalloonBand < vx ? 2 : 1;
    if (py + h > vb)
        code += 16;
    const std::int32_t across = code % 16;

    BalloonLayout layout;
    layout.side = static_cast<BalloonSide>(code);
    std::int64_t tx = 0;
    switch (across) {
        case 0:
            tx = kBalloonBand;
            break;
        case 1:
            tx = w - kBalloonBand;
            break;
        default: {
            const std::int64_t m = w / 2;
            tx = m;
            // When one half alone crosses an edge, the tip shifts until the window meets that
            // edge: px - tx becomes vx, or px - tx + 2m becomes vr.
            if (px + m <= vr && px - m < vx)
                tx = px - vx;
            if (px + m > vr && px - m >= vx)
                tx = 2 * m + px - vr;
            break;
        }
    }
    // With px = 5 and vx = 0, case 0 would start the window at 5 - 16 = -11; tx = 5 starts it at
    // 0.
    if (across != 1 && px - tx < vx)
        tx = px - vx;
    if (across == 1 && w - tx + px > vr)
        tx = w + px - vr;
    // A point far outside the screen cannot pull the tip further than the
    // screen is wide.
    tx = std::clamp<std::int64_t>(tx, -kLargest, kLargest);
    const std::int32_t ty = layout.Above() ? h : 0;
    layout.tip = {static_cast<std::int32_t>(tx), ty};

    const std::int32_t bodyTop = layout.Above() ? 0 : kBalloonBand;
    layout.body = {0, bodyTop, w, h - kBalloonBand};
    layout.content = {kBalloonMargin, bodyTop + kBalloonMargin, cw, ch};
    const auto toInt = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    layout.window = {toInt(px - tx), toInt(py - ty), w, h};
    layout.shapeRect = layout.body;
    const std::int32_t baseY = layout.Above() ? h - kBalloonBand : kBalloonBand;
    // The base keeps its place when tx was shifted, so the triangle then leans; the centred base
    // follows the tip.
    std::int32_t left = kBalloonBand;
    std::int32_t right = kBalloonBand + 2 * kHalfBase;
    if (across == 1) {
        left = w - kBalloonBand;
        right = w - kBalloonBand - 2 * kHalfBase;
    } else if (across == 2) {
        left = layout.tip.x - kHalfBase;
        right = layout.tip.x + kHalfBase;
    }
    layout.pointer = {layout.tip, gfx::Point{left, baseY}, gfx::Point{right, baseY}};
    return layout;
}

}  // namespace tq
