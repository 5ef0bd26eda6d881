/*
 * Holds the formula layout's fixed gaps as a table in sixteenths of the em, and turns them into
 * layout units for a given font size. The table is indexed directly by the enum's value, which a
 * compile-time check makes valid. A FormulaEm carries only a point size, by default the fallback
 * of the settings' font size option, and each length is computed from it on request.
 */
#include "formula/nodes/LayoutGaps.h"

#include <array>
#include <cstddef>
#include <type_traits>

#include "settings/OptionTable.h"
#include "settings/SettingsValues.h"

namespace tq {

namespace {

using enum LayoutGap;

// Sixteenths of the em: at the default size each is the whole pixels the
// layout has always had.
constexpr std::array kGaps{
    LayoutGapRow{Element, "Element", 3},
    LayoutGapRow{FormulaIndent, "FormulaIndent", 3},
    LayoutGapRow{ResultValue, "ResultValue", 3},
    LayoutGapRow{FractionBar, "FractionBar", 2},
    LayoutGapRow{FractionOverhang, "FractionOverhang", 4},
    LayoutGapRow{ScriptGlyph, "ScriptGlyph", 2},
    LayoutGapRow{ScriptOverlap, "ScriptOverlap", 4},
    LayoutGapRow{RadicalHeadroom, "RadicalHeadroom", 8},
    LayoutGapRow{RadicalDrop, "RadicalDrop", 4},
    LayoutGapRow{SquareRootGap, "SquareRootGap", 4},
    LayoutGapRow{SquareRootBarReach, "SquareRootBarReach", 5},
    LayoutGapRow{NthRootIndexIndent, "NthRootIndexIndent", 2},
    LayoutGapRow{NthRootGap, "NthRootGap", 2},
    LayoutGapRow{NthRootBarReach, "NthRootBarReach", 1},
    LayoutGapRow{BracketGap, "BracketGap", 2},
    LayoutGapRow{BracketWidthPad, "BracketWidthPad", 1},
    LayoutGapRow{EmptyGlyphRoom, "EmptyGlyphRoom", 4},
    LayoutGapRow{SystemBraceGap, "SystemBraceGap", 3},
    LayoutGapRow{SystemBraceWidthPad, "SystemBraceWidthPad", 1},
    LayoutGapRow{SystemBraceDepth, "SystemBraceDepth", 5},
    LayoutGapRow{SystemRowGap, "SystemRowGap", 2},
    LayoutGapRow{ResultsBraceIndent, "ResultsBraceIndent", 3},
    LayoutGapRow{BigOperatorBody, "BigOperatorBody", 4},
    LayoutGapRow{IntegralLimit, "IntegralLimit", 4},
    LayoutGapRow{IntegralBody, "IntegralBody", 11},
    LayoutGapRow{FactorialGap, "FactorialGap", 1},
    LayoutGapRow{ModulusGap, "ModulusGap", 4},
};

// Each row must stand at the index of its enum value, since FormulaEm::Of looks rows up without a
// search.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < kGaps.size(); ++i)
        if (static_cast<std::size_t>(kGaps[i].gap) != i)
            return false;
    // The last row must be the enum's last gap, which catches rows left off the end. A gap added
    // after ModulusGap needs its row and its name here.
    return kGaps.back().gap == ModulusGap;
}
static_assert(InEnumOrder(), "one row per gap, in the enum's order");

// The default of the option table's formula font size.
std::int32_t DefaultPoints() {
    // A scratch set of options, made only to be walked: the size is taken from the matching
    // option's rule, not from a loaded setting.
    SettingsOptions options;
    ResultTypeRecords records;
    std::int32_t points = 0;
    auto visit = [&](std::u16string_view section, std::u16string_view key, auto& field,
                     const auto& rule) {
        using Rule = std::remove_cvref_t<decltype(rule)>;
        // The test is made at compile time, so rules of other types need no integer fallback for
        // this visitor to compile.
        if constexpr (std::is_same_v<Rule, options::IntRule>)
            if (section == options::kStringFont && key == u"Size" &&
                static_cast<const void*>(&field) == &options.Format.Size)
                points = rule.fallback;
    };
    options::ForEachOption(options, records, visit);
    return points;
}

}  // namespace

std::span<const LayoutGapRow> LayoutGapTable() {
    return kGaps;
}

FormulaEm::FormulaEm() {
    // The option table is walked once, on the first default construction; later ones copy the
    // number.
    static const std::int32_t kDefault = DefaultPoints();
    points_ = kDefault;
}

FormulaEm FormulaEm::OfPoints(std::int32_t points) {
    return FormulaEm(points);
}

LayoutUnit FormulaEm::Sixteenths(std::int64_t count) const {
    // A point is 4/3 of a pixel and a pixel 64 units: a sixteenth of the
    // em is points * 16 / 3 units, rounded once to the nearest (a third
    // never lies halfway).
    const std::int64_t thirds = count * points_ * 16;
    // Adding 1 before dividing by 3 rounds to nearest, and negatives are mirrored. One sixteenth
    // at 11 points is 176 thirds, so 177 / 3 gives 59 units; at 12 points it is 192 thirds and
    // exactly 64 units, one pixel.
    return LayoutUnit::FromRaw(thirds >= 0 ? (thirds + 1) / 3 : -((-thirds + 1) / 3));
}

LayoutUnit FormulaEm::Of(LayoutGap gap) const {
    return Sixteenths(kGaps[static_cast<std::size_t>(gap)].sixteenths);
}

}  // namespace tq
