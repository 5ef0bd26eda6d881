/*
 * Turns a finished result's value into text and wraps that text in a new edit-string node on the
 * tree and size level given to the display object. The builders read the value through the
 * expression and hand the node over to the caller. The state part keeps one cached display per
 * number type: dropping empties the slots, and setting fills them with separate clones.
 */
#include "formula/nodes/ResultDisplay.h"

#include "engine/ParserExpression.h"
#include "formula/nodes/CEditStringFormulaNode.h"
#include "formula/nodes/CFormulaNode.h"

namespace tq {

// These are defaulted here rather than in the header, where CFormulaNode is only declared:
// destroying or moving the owned cached nodes needs the complete class.
ResultDisplayState::ResultDisplayState() = default;
ResultDisplayState::~ResultDisplayState() = default;
ResultDisplayState::ResultDisplayState(ResultDisplayState&&) noexcept = default;
ResultDisplayState& ResultDisplayState::operator=(ResultDisplayState&&) noexcept = default;

void ResultDisplayState::DropCachedDisplays() {
    for (auto& slot : cached)
        slot.reset();
}

// One clone per slot, because a slot owns its node; the null argument leaves the copies without a
// tree.
void ResultDisplayState::SetAllCachedDisplays(const CFormulaNode& node) {
    for (auto& slot : cached)
        slot = node.Clone(nullptr);
}

// State and engine are held by reference, so both must outlive this object.
ResultDisplay::ResultDisplay(NodeTree* tree, std::int32_t sizeLevel, ResultDisplayState& state,
                             CCalcEngine& engine)
    : tree_(tree), sizeLevel_(sizeLevel), state_(state), engine_(engine) {}

namespace {

// Placeholder until the full builders arrive: the value as one text.
std::unique_ptr<CFormulaNode> PlainText(NodeTree* tree, std::int32_t level,
                                        std::u16string_view text) {
    auto node = std::make_unique<CEditStringFormulaNode>(tree, level);
    node->SetText(text);
    return node;
}

}  // namespace

std::unique_ptr<CFormulaNode> ResultDisplay::BuildIntegerDisplay(
    ParserExpression& result, const IntegerResultTypeParams& params) {
    return PlainText(tree_, sizeLevel_, result.GetIntegerValue(0).ToText(params.Notation));
}

std::unique_ptr<CFormulaNode> ResultDisplay::BuildRealDisplay(ParserExpression& result,
                                                              const RealResultTypeParams& params) {
    return PlainText(tree_, sizeLevel_, result.GetRealValue(params.Precision).ToText());
}

std::unique_ptr<CFormulaNode> ResultDisplay::BuildRationalDisplay(ParserExpression& result,
                                                                  const RationalResultTypeParams&) {
    return PlainText(tree_, sizeLevel_, result.GetRationalValue(0).ToText());
}

std::unique_ptr<CFormulaNode> ResultDisplay::BuildComplexDisplay(
    ParserExpression& result, const ComplexResultTypeParams& params) {
    ComplexList values = result.GetComplexValues(params.Precision);
    // An empty value list still gives a node, with empty text, so the caller has something to
    // append.
    return PlainText(tree_, sizeLevel_,
                     values.GetCount() > 0 ? values.GetAt(0).RealPart().ToText() : u"");
}

}  // namespace tq
