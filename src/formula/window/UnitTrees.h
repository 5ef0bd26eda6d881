#pragma once
// Units of measure drawn as small formulas of a window: a product of units
// with the factors of positive power above a fraction bar and the others,
// by the magnitude of their power, below it. The trees never join the
// document and never reach the engine (key 0).

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "formula/nodes/NodeFont.h"
#include "numbers/NumberMeasure.h"

namespace tq {

class CFormulaNode;
class CFormulaTree;
class FormulaHost;

// The measure raised to `power` at that size level, each unit with the
// subscript when one is given; laid out once, without calculating. With a
// face, drawn in it rather than in the window's formula font (a list of
// the interface shows its units in the list's own font).
std::unique_ptr<CFormulaTree> BuildMeasureTree(FormulaHost& window,
                                               const CompoundNumberMeasure& measure,
                                               std::int32_t sizeLevel, std::int32_t power,
                                               std::optional<std::u16string_view> subscript,
                                               std::optional<NodeFontStore::Face> face = {});

// One unit at the parent's size level: its name, with the subscript when
// given, raised to its power unless that is 1; a negative power reads as a
// minus before its magnitude.
std::unique_ptr<CFormulaNode> BuildUnitFactorNode(CFormulaTree& tree, const NumberMeasure& factor,
                                                  CFormulaNode& parent,
                                                  std::optional<std::u16string_view> subscript);

}  // namespace tq
