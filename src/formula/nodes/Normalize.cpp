#include "formula/nodes/Normalize.h"

#include <memory>
#include <utility>
#include <vector>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"

namespace tq {

namespace {

using Elements = std::vector<std::unique_ptr<CFormulaNode>>;

void AppendFlattened(Elements& elements, Elements& out);

// FlattenBraces for the node's rows from that one on.
void FlattenRows(CFormulaNode& node, std::int32_t firstRow) {
    NodeRowList& rows = node.GetRows();
    for (std::int32_t r = firstRow; r < rows.GetCount(); ++r) {
        NodeRow& row = *rows.GetAt(r);
        // A row without brackets keeps its elements in place: only those
        // below may hold brackets to lift, and taking the row apart would
        // cost two buffers and a new adoption of every element.
        bool bracketed = false;
        for (std::int32_t i = 0; i < row.GetCount() && !bracketed; ++i)
            bracketed = IsBracketType(row.GetAt(i)->GetType());
        if (!bracketed) {
            for (std::int32_t i = 0; i < row.GetCount(); ++i)
                FlattenRows(*row.GetAt(i), 0);
            continue;
        }
        Elements elements = row.Clear();
        Elements flat;
        flat.reserve(elements.size());
        AppendFlattened(elements, flat);
        row.AppendAll(std::move(flat));
    }
}

// The elements, each with its rows flattened, in order to the end of `out`,
// every bracket followed (an opening one) or preceded (a closing one) by its
// own content, itself flattened.
void AppendFlattened(Elements& elements, Elements& out) {
    // The content of a bracket goes straight to the row it ends in, nested
    // brackets' content with it: lifted one level at a time, every element
    // would move once per level of brackets around it.
    for (std::unique_ptr<CFormulaNode>& element : elements) {
        const FormulaNodeType type = element->GetType();
        NodeRow* inner = IsBracketType(type) ? element->GetRows().GetAt(0) : nullptr;
        if (!inner) {
            FlattenRows(*element, 0);
            out.push_back(std::move(element));
            continue;
        }
        FlattenRows(*element, 1);
        // After an opening bracket, before a closing one.
        Elements content = inner->Clear();
        if (type == NODE_TYPE_OPEN_BRACE)
            out.push_back(std::move(element));
        AppendFlattened(content, out);
        if (type == NODE_TYPE_CLOSE_BRACE)
            out.push_back(std::move(element));
    }
}

}  // namespace

void Normalize(CFormulaNode& subtree) {
    FlattenBraces(subtree);
    std::int32_t index = 0;
    subtree.Restructure(&index);
}

void FlattenBraces(CFormulaNode& subtree) {
    FlattenRows(subtree, 0);
}

bool WrapInBraces(CFormulaNode& node) {
    CFormulaNode* parent = node.GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(&node) : nullptr;
    NodeTree* tree = node.GetTree();
    if (!row || !tree)
        return false;
    std::unique_ptr<CFormulaNode> open =
        tree->CreateNode(parent, NODE_TYPE_OPEN_BRACE, node.GetSizeLevel());
    std::unique_ptr<CFormulaNode> close =
        tree->CreateNode(parent, NODE_TYPE_CLOSE_BRACE, node.GetSizeLevel());
    if (!open || !close)
        return false;
    CFormulaNode* bracket = open.get();
    row->InsertAt(std::move(open), row->IndexOf(&node));
    std::unique_ptr<CFormulaNode> self = row->Remove(&node);
    bracket->InsertIntoRow(0, std::move(self));
    bracket->InsertIntoRow(0, std::move(close));
    return true;
}

}  // namespace tq
