#pragma once
// A formula as a document reader might hand it over, built from fuzz bytes:
// a tree of any kinds, rows, texts, flags and ids, wrong parent links now
// and then. The crafted-tree targets check and edit it; the archive's tests
// save and read the seeds' formulas.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormulaSession.h"
#include "FuzzInput.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/SubtreeWalks.h"

namespace tq::fuzz {

// Enough nodes to pass the nesting limit.
inline constexpr int kMaxCraftedNodes = 320;

class CraftedTreeReader {
public:
    CraftedTreeReader(Input& in, CFormulaTree& tree) : in_(in), tree_(tree) {}

    // The formula's top node and everything below it; the counter follows
    // the largest id read, as a reader sets it.
    void Read() {
        const std::uint8_t top = in_.Byte();
        const FormulaNodeType type =
            top % 16 != 0 ? NODE_TYPE_ROOT : NodeKindCodes()[in_.Choice(NodeKindCodes().size())];
        std::unique_ptr<CFormulaNode> root = tree_.CreateNode(nullptr, type, 0);
        ++nodes_;
        Fill(*root, 0);
        tree_.SetRoot(std::move(root));
        tree_.SyncNodeIdCounter();
    }

private:
    // Fields, rows and children of a node, read depth first.
    void Fill(CFormulaNode& node, int depth) {
        const std::uint8_t flags = in_.Byte();
        node.SetEditable(!(flags & 1));
        node.SetDeletable(!(flags & 2));
        node.SetCopyable(!(flags & 4));
        if (flags & 8)
            node.SetText(Text());
        if (flags & 16)
            RenumberNodes(node, Id());
        if (flags & 32) {
            // Rows added or taken away beyond the kind's own.
            const std::uint8_t rows = in_.Byte();
            for (int i = 0; i < (rows & 3); ++i)
                node.GetRows().AddRow(&node);
            for (int i = 0; i < ((rows >> 2) & 3) && node.GetRows().GetCount() > 0; ++i)
                node.GetRows().DeleteRow(node.GetRows().GetCount() - 1);
        }
        if (node.GetType() == NODE_TYPE_PICTURE && (flags & 64)) {
            const int width = in_.Byte() % 9;
            const int height = in_.Byte() % 9;
            static_cast<CPictureFormulaNode&>(node).SetImage(ArgbImage{
                width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFF336699)});
        }
        for (const auto& row : node.GetRows()) {
            const int count = in_.Byte() % 6;
            for (int i = 0; i < count && nodes_ < kMaxCraftedNodes; ++i) {
                const std::uint8_t kindByte = in_.Byte();
                // Now and then a code no kind has, which a reader must skip.
                const FormulaNodeType type =
                    kindByte == 0xFF ? static_cast<FormulaNodeType>(in_.Byte())
                                     : NodeKindCodes()[kindByte % NodeKindCodes().size()];
                const std::int32_t level = in_.Byte() % 3;
                std::unique_ptr<CFormulaNode> child = tree_.CreateNode(&node, type, level);
                if (!child)
                    continue;
                ++nodes_;
                Fill(*child, depth + 1);
                row->Append(std::move(child));
            }
        }
        // A parent link read wrong, which the check must catch.
        if ((flags & 128) && depth > 0 && in_.Byte() == 0x5A)
            node.SetParent(nullptr);
    }

    std::u16string Text() {
        std::u16string text;
        const int length = in_.Byte() % 12;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = in_.Byte();
            text.push_back(b == 0xFF ? static_cast<char16_t>((in_.Byte() << 8) | in_.Byte())
                                     : static_cast<char16_t>(b));
        }
        return text;
    }

    // Small ids meet the ones handed out; large ones the limit of the check.
    std::int32_t Id() {
        const std::uint8_t kind = in_.Byte();
        const std::uint8_t low = in_.Byte();
        switch (kind % 4) {
            case 0:
                return low % 40;
            case 1:
                return kMaxNodeId - 2 + low % 4;
            case 2:
                return -static_cast<std::int32_t>(low);
            default:
                return 1 + ((kind << 8) | low);
        }
    }

    Input& in_;
    CFormulaTree& tree_;
    int nodes_ = 0;
};

}  // namespace tq::fuzz
