#pragma once
// Where the main frame opens: the rectangle kept in the profile's "Position"
// unless it is no usable rectangle, else 630 x 550 at the bottom right of the
// primary screen's available area; either kept wholly on a screen.

#include <optional>

#include "controls/ScreenFit.h"

namespace tq {

// 10 pixels from the bottom right corner of the available area.
FrameRect DefaultFrameRect(const ScreenLayout& layout);

// False for a rectangle that is inverted or empty, or that spans the screen
// it shows on from edge to edge (within 5 pixels) in either direction.
bool IsUsableFrameRect(const FrameRect& rect, const ScreenLayout& layout);

// The stored rectangle when usable, else the default; moved and shrunk onto
// a screen (FitOnScreens) with the frame's margins and minimum size.
FrameRect ChooseFrameRect(const std::optional<FrameRect>& stored, const ScreenLayout& layout,
                          const FrameMargins& margins = {}, const MinimumSize& minimum = {});

}  // namespace tq
