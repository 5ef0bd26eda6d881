#pragma once
// The one table of the formula layout's fixed lengths: every gap, padding,
// bar reach and overhang the node kinds put between or around their parts,
// each named once and stated in sixteenths of the formula's em. The em is
// the formula's main font size in pixels (the settings' Size, or the face a
// list of the interface draws its unit trees in), so a formula in a larger
// font keeps its proportions; at the default 12 points the em is 16 pixels
// and a sixteenth one whole pixel. Text measures and glyph proportions are
// not here: they follow the fonts already.

#include <cstdint>
#include <span>
#include <string_view>

#include "formula/nodes/LayoutUnit.h"

namespace tq {

enum class LayoutGap : std::uint8_t {
    Element,              // between elements side by side in a row
    FormulaIndent,        // before a formula's first element
    ResultValue,          // before and between the parts of a result's value
    FractionBar,          // between the fraction bar and each part
    FractionOverhang,     // the bar past the wider part, on each side
    ScriptGlyph,          // a script's own box: from the base to a superscript
    ScriptOverlap,        // a script's reach into its base's height
    RadicalHeadroom,      // the sign above and below what it holds, together
    RadicalDrop,          // the radicand below the sign's middle
    SquareRootGap,        // from the sign to the radicand
    SquareRootBarReach,   // the bar past the radicand's width
    NthRootIndexIndent,   // before the index
    NthRootGap,           // from the sign to the radicand
    NthRootBarReach,      // the bar past the radicand's width
    BracketGap,           // between a bracket's glyph and its content
    BracketWidthPad,      // added to a bracket's width from its height
    EmptyGlyphRoom,       // added to a blank for a bracket or brace over nothing
    SystemBraceGap,       // from a system's brace to its rows
    SystemBraceWidthPad,  // added to the brace's width from its height
    SystemBraceDepth,     // the brace below its last row, with the row gap
    SystemRowGap,         // between a system's rows, and above the first
    ResultsBraceIndent,   // before the brace of several results
    BigOperatorBody,      // from a sum's or product's column to its body
    IntegralLimit,        // from the integral sign to its limits
    IntegralBody,         // from the wider limit to the integrand
    FactorialGap,         // before the factorial sign
    ModulusGap,           // between a modulus bar and the argument
};

struct LayoutGapRow {
    LayoutGap gap;
    std::string_view name;
    // Sixteenths of the em.
    std::int32_t sixteenths;
};

// Every gap, in the order of LayoutGap.
std::span<const LayoutGapRow> LayoutGapTable();

// A formula's em, by the point size of its main font.
class FormulaEm {
public:
    // At the settings' default size.
    FormulaEm();
    static FormulaEm OfPoints(std::int32_t points);

    std::int32_t Points() const { return points_; }
    // The em in pixels (points at 96 pixels per inch).
    LayoutUnit Size() const { return Sixteenths(16); }
    // That many sixteenths of the em, to the nearest layout unit.
    LayoutUnit Sixteenths(std::int64_t count) const;
    LayoutUnit Of(LayoutGap gap) const;

    bool operator==(const FormulaEm&) const = default;

private:
    explicit FormulaEm(std::int32_t points) : points_(points) {}

    std::int32_t points_;
};

}  // namespace tq
