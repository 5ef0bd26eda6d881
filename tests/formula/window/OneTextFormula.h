#pragma once
// Formulas of one text for window tests and fuzz targets (no test framework
// here, so that the fuzz targets can use it too).

#include <memory>
#include <string>
#include <string_view>

#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"

namespace tq::test {

// The formula's root holds one text node of `type`.
inline void FillWithText(CFormulaTree& tree, std::u16string_view text,
                         FormulaNodeType type = NODE_TYPE_EDIT_STRING) {
    CFormulaNode* root = tree.CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    row.DeleteAll();
    auto node = tree.CreateNode(root, type, 0);
    node->SetText(std::u16string(text));
    row.Append(std::move(node));
}

// A document formula of `window` whose root holds one text node of `type`.
inline std::unique_ptr<CFormulaTree> OneTextFormula(FormulaHost* window, std::u16string_view text,
                                                    FormulaNodeType type = NODE_TYPE_EDIT_STRING) {
    auto tree = std::make_unique<CFormulaTree>(window, false);
    FillWithText(*tree, text, type);
    return tree;
}

}  // namespace tq::test
