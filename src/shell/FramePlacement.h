#pragma once
// Where the main frame opens: the rectangle kept in the profile's "Position"
// when it is usable on the screens as they are, else 630 x 550 at the bottom
// right of the primary screen's available area.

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

struct ScreenLayout {
    // The primary screen whole, and the part of it windows may take.
    FrameRect primary;
    FrameRect available;
    // Every screen, the primary among them.
    std::vector<FrameRect> screens;
};

// 10 pixels from the bottom right corner of the available area.
FrameRect DefaultFrameRect(const ScreenLayout& layout);

// False for a rectangle that is inverted or empty; that is larger than all
// the screens together; that shows on no screen; or that spans the screen it
// shows on from edge to edge (within 5 pixels) in either direction.
bool IsUsableFrameRect(const FrameRect& rect, const ScreenLayout& layout);

// The stored rectangle when usable, else the default.
FrameRect ChooseFrameRect(const std::optional<FrameRect>& stored, const ScreenLayout& layout);

}  // namespace tq
