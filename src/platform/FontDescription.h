#pragma once
// What the drawing layer needs to choose a font: face name, size in points and
// style. The face field holds at most 31 UTF-16 units, as the formula font's
// face always has.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tq {

struct FontDescription {
    static constexpr std::size_t kMaxFaceLength = 31;
    static constexpr std::int32_t kNormalWeight = 400;
    static constexpr std::int32_t kBoldWeight = 700;

    std::u16string face;
    std::int32_t pointSize = 0;
    std::int32_t weight = kNormalWeight;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charset = 0;

    // At most kMaxFaceLength units of the name; a surrogate pair that would
    // be split at the cut is left out whole.
    static std::u16string_view FittedFace(std::u16string_view name) {
        if (name.size() > kMaxFaceLength) {
            name = name.substr(0, kMaxFaceLength);
            if (name.back() >= 0xD800 && name.back() <= 0xDBFF)
                name.remove_suffix(1);
        }
        return name;
    }
    void SetFace(std::u16string_view name) { face.assign(FittedFace(name)); }

    bool operator==(const FontDescription&) const = default;
};

}  // namespace tq
