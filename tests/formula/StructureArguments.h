#pragma once
// A structure built as text conversion builds one: the node of its kind, its
// default parts, then each argument's elements handed to the node's
// InsertIntoRow with the argument's number, at the level the node gives
// that row. The one runner of the structure tests; what an argument's text
// becomes is the caller's.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "formula/nodes/CFormulaNode.h"
#include "formula/tree/CFormulaTree.h"

namespace tq::test {

// Elements(node, argument, text, level) gives the nodes of one argument.
template <typename Elements>
std::unique_ptr<CFormulaNode> MakeWithArguments(CFormulaTree& tree, CFormulaNode* parent,
                                                FormulaNodeType type, std::int32_t level,
                                                const std::vector<std::u16string_view>& arguments,
                                                Elements elements) {
    std::unique_ptr<CFormulaNode> node = tree.CreateNode(parent, type, level);
    node->AddDefaultParts();
    std::int32_t argument = 0;
    for (std::u16string_view text : arguments) {
        for (auto& element : elements(*node, argument, text, node->GetChildSizeLevel(argument)))
            node->InsertIntoRow(argument, std::move(element));
        ++argument;
    }
    return node;
}

// Each argument as one editable text.
inline std::unique_ptr<CFormulaNode> MakeWithTextArguments(
    CFormulaTree& tree, CFormulaNode* parent, FormulaNodeType type,
    const std::vector<std::u16string_view>& arguments) {
    return MakeWithArguments(
        tree, parent, type, 0, arguments,
        [&tree](CFormulaNode& node, std::int32_t, std::u16string_view text, std::int32_t level) {
            std::vector<std::unique_ptr<CFormulaNode>> elements;
            elements.push_back(tree.CreateNode(&node, NODE_TYPE_EDIT_STRING, level));
            elements.back()->SetText(text);
            return elements;
        });
}

}  // namespace tq::test
