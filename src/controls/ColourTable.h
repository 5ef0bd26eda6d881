#pragma once
// The colour picker's forty named colours in cell order, and the cell codes
// of its popup.

#include <array>
#include <cstdint>

#include "platform/ColorRef.h"

namespace tq {

// The colour the default cell stands for.
inline constexpr ColorRef kDefaultColour = 0xFF000000u;

struct NamedColour {
    ColorRef colour;      // 0x00BBGGRR
    std::int32_t nameId;  // string of its name
};

inline constexpr std::array<NamedColour, 40> kColourTable{{
    {0x000000, 343}, {0x002AA5, 344}, {0x404000, 345}, {0x005500, 346}, {0x5E0000, 347},
    {0x8B0000, 348}, {0x82004B, 349}, {0x282828, 350}, {0x00008B, 351}, {0x2068FF, 352},
    {0x008B8B, 353}, {0x009300, 354}, {0x8E8E38, 355}, {0xFF0000, 356}, {0xC07B7B, 357},
    {0x666666, 358}, {0x0000FF, 359}, {0x5BADFF, 360}, {0x32CD32, 361}, {0x71B33C, 362},
    {0xD4FF7F, 363}, {0xC09E7D, 364}, {0x800080, 365}, {0x7F7F7F, 366}, {0xCBC0FF, 367},
    {0x00D7FF, 368}, {0x00FFFF, 369}, {0x00FF00, 370}, {0xD0E040, 371}, {0xFFFFC0, 372},
    {0x480048, 373}, {0xC0C0C0, 374}, {0xE1E4FF, 375}, {0x8CB4D2, 376}, {0xE0FFFF, 377},
    {0x98FB98, 378}, {0xEEEEAF, 379}, {0x8B8368, 380}, {0xFAE6E6, 381}, {0xFFFFFF, 382},
}};

// The strings of the popup's default and custom cells.
inline constexpr std::int32_t kDefaultCellTextId = 386;
inline constexpr std::int32_t kCustomCellTextId = 387;

}  // namespace tq
