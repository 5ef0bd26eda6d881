/*
 * Builds the formula trees that draw a unit of measure. BuildMeasureTree sorts the factors by the
 * sign of their power, arranges them in one row or a fraction, and has BuildUnitFactorNode make
 * the nodes of each factor. A node is owned by its unique_ptr until it is moved into a row of its
 * parent, so a structure is filled first and attached afterwards. The layout runs once, when all
 * nodes are in place.
 */
#include "formula/window/UnitTrees.h"

#include <string>
#include <utility>
#include <vector>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// One step smaller for subscripts and exponents, ending at level 2: 0 gives 1, 1 gives 2, and 2
// stays 2.
std::int32_t Smaller(std::int32_t level) {
    return level < 2 ? level + 1 : 2;
}

std::unique_ptr<CFormulaNode> Text(CFormulaTree& tree, CFormulaNode* parent, std::int32_t level,
                                   std::u16string_view text) {
    std::unique_ptr<CFormulaNode> node = tree.CreateNode(parent, NODE_TYPE_EDIT_STRING, level);
    node->SetText(text);
    return node;
}

std::u16string Decimal(std::int32_t value) {
    // Digits and sign are plain ASCII, so widening them one by one gives valid UTF-16.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void Append(CFormulaNode& owner, std::int32_t row, std::unique_ptr<CFormulaNode> node) {
    owner.GetRows().GetAt(row)->Append(std::move(node));
}

}  // namespace

std::unique_ptr<CFormulaNode> BuildUnitFactorNode(CFormulaTree& tree, const NumberMeasure& factor,
                                                  CFormulaNode& parent,
                                                  std::optional<std::u16string_view> subscript) {
    const std::int32_t level = parent.GetSizeLevel();
    std::unique_ptr<CFormulaNode> unit;
    if (subscript) {
        unit = tree.CreateNode(&parent, NODE_TYPE_SUBSCRIPT, level);
        Append(*unit, 0, Text(tree, unit.get(), level, factor.name));
        Append(*unit, 1, Text(tree, unit.get(), Smaller(level), *subscript));
    } else {
        unit = Text(tree, &parent, level, factor.name);
    }
    // Power 1 needs no exponent, so the bare unit is returned; other powers, zero included, get a
    // power node with the unit in row 0. For m^-2, row 1 then holds a minus node and the text "2".
    if (factor.power == 1)
        return unit;
    std::unique_ptr<CFormulaNode> power = tree.CreateNode(&parent, NODE_TYPE_POWER_TO, level);
    Append(*power, 0, std::move(unit));
    if (factor.power < 0)
        Append(*power, 1, tree.CreateNode(power.get(), NODE_TYPE_MINUS, Smaller(level)));
    // The minus node is the sign: the text is the magnitude.
    Append(*power, 1,
           Text(tree, power.get(), Smaller(level),
                Decimal(factor.power < 0 ? -factor.power : factor.power)));
    return power;
}

std::unique_ptr<CFormulaTree> BuildMeasureTree(FormulaHost& window,
                                               const CompoundNumberMeasure& measure,
                                               std::int32_t sizeLevel, std::int32_t power,
                                               std::optional<std::u16string_view> subscript,
                                               std::optional<NodeFontStore::Face> face) {
    auto tree = std::make_unique<CFormulaTree>(&window, 0);
    if (face)
        tree->GetFontStore()->SetFace(std::move(face));
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    std::vector<NumberMeasure> upper;
    std::vector<NumberMeasure> lower;
    for (const NumberMeasure& factor : measure)
        (factor.power >= 1 ? upper : lower).push_back(factor);

    std::unique_ptr<CFormulaNode> body = tree->CreateNode(root, NODE_TYPE_COLLECTION, sizeLevel);
    std::unique_ptr<CFormulaNode> raised;
    bool bracketed = false;
    if (power != 1) {
        raised = tree->CreateNode(root, NODE_TYPE_POWER_TO, sizeLevel);
        Append(*raised, 1, Text(*tree, raised.get(), sizeLevel, Decimal(power)));
        // Brackets are needed when the outer power applies to several units or to a fraction: m
        // s^-1 to the power 2 is drawn as (m/s)^2, while m alone becomes m^2 without them.
        bracketed = (!upper.empty() && upper.size() != 1) || !lower.empty();
        if (bracketed)
            Append(*body, 0, tree->CreateNode(body.get(), NODE_TYPE_OPEN_BRACE, sizeLevel));
    }
    if (!lower.empty()) {
        std::unique_ptr<CFormulaNode> fraction =
            tree->CreateNode(body.get(), NODE_TYPE_DIVISION, body->GetSizeLevel());
        // With no factor above the bar the numerator is 1, so s^-1 reads as 1/s.
        if (upper.empty())
            Append(*fraction, 0, Text(*tree, fraction.get(), fraction->GetSizeLevel(), u"1"));
        for (const NumberMeasure& factor : upper)
            Append(*fraction, 0, BuildUnitFactorNode(*tree, factor, *fraction, subscript));
        // Below the bar the power's magnitude: s for s^-1.
        for (const NumberMeasure& factor : lower)
            Append(*fraction, 1,
                   BuildUnitFactorNode(*tree, NumberMeasure(factor.name, -factor.power), *fraction,
                                       subscript));
        fraction->SetEditable(false);
        fraction->SetDeletable(false);
        Append(*body, 0, std::move(fraction));
    } else {
        for (const NumberMeasure& factor : upper)
            Append(*body, 0, BuildUnitFactorNode(*tree, factor, *body, subscript));
    }
    // Appended after the units, as the row keeps the order of the calls: opening bracket, units,
    // closing bracket.
    if (bracketed)
        Append(*body, 0, tree->CreateNode(body.get(), NODE_TYPE_CLOSE_BRACE, sizeLevel));
    // The body is moved only now, because body.get() served as parent for the nodes above; the
    // exponent already sits in row 1.
    if (raised) {
        raised->GetRows().GetAt(0)->InsertAt(std::move(body), 0);
        Append(*root, 0, std::move(raised));
    } else {
        Append(*root, 0, std::move(body));
    }
    tree->Relayout(RelayoutReason::Layout);
    return tree;
}

}  // namespace tq
