#pragma once
// Where the result tooltip's balloon goes: a body 6 pixels larger than its
// content on every side and a 16-pixel band holding a pointer whose tip
// stands on the mouse point. The balloon hangs below the point, to its
// left when it would cross the virtual screen's right edge, centred when
// it crosses both, and above the point near the bottom. A pure function of
// the point, the content's size and the virtual screen (all screens).

#include <array>
#include <cstdint>

#include "platform/gfx/Geometry.h"

namespace tq {

// Pointer near the left end, near the right end, centred; 16 is added when
// the balloon stands above the point.
enum class BalloonSide : std::int32_t {
    kLeft = 0,
    kRight = 1,
    kCentre = 2,
    kLeftAbove = 16,
    kRightAbove = 17,
    kCentreAbove = 18,
};

struct BalloonLayout {
    BalloonSide side = BalloonSide::kLeft;
    // In window coordinates.
    gfx::Point tip;
    // On the screen: the tip at the point.
    gfx::Rect window;
    // In window coordinates: the rounded body and the content inside it.
    gfx::Rect body;
    gfx::Rect content;
    // The window's shape: the body's rectangle and the pointer's triangle
    // (tip first), in window coordinates.
    gfx::Rect shapeRect;
    std::array<gfx::Point, 3> pointer;

    bool Above() const { return static_cast<std::int32_t>(side) >= 16; }
};

inline constexpr std::int32_t kBalloonMargin = 6;
inline constexpr std::int32_t kBalloonBand = 16;

BalloonLayout LayOutBalloon(gfx::Point point, std::int32_t contentWidth, std::int32_t contentHeight,
                            const gfx::Rect& virtualScreen);

}  // namespace tq
