#pragma once
// A formula with the window's command history for the structure kinds:
// structures laid out alone in their own coordinates, the row that holds the
// caret, dissolving, and every rectangle of the formula.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>

#include "EditFixture.h"

namespace tq::test {

// A box that counts how often it is restructured, its copies with it.
class RestructureCounter : public TestNode {
public:
    RestructureCounter(NodeTree* tree, std::int32_t* count) : TestNode(tree, 0), count_(count) {
        SetBox(6, 12, 9);
    }
    explicit RestructureCounter(std::int32_t* count) : count_(count) {}
    void Restructure(std::int32_t*) override { ++*count_; }

protected:
    std::unique_ptr<CFormulaNode> NewOfSameKind() const override {
        return std::make_unique<RestructureCounter>(count_);
    }

private:
    std::int32_t* count_;
};

class StructureFixture : public EditFixture {
protected:
    // A structure outside any row, laid out alone: node coordinates.
    std::unique_ptr<CFormulaNode> LaidOut(FormulaNodeType type,
                                          std::initializer_list<std::u16string_view> rows) {
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(Root(), type, 0);
        std::int32_t r = 0;
        for (std::u16string_view description : rows)
            Fill(*node->GetRows().GetAt(r), description, node->GetChildSizeLevel(r)), ++r;
        LayOut(*node);
        return node;
    }
    // The node alone in the main row: each of two layouts restructures the
    // counter it holds once, and the second moves nothing.
    void ExpectRestructuredOncePerLayout(std::unique_ptr<CFormulaNode> node,
                                         std::int32_t& restructured) {
        MainRow().DeleteAll();
        MainRow().Append(std::move(node));
        Relayout();
        EXPECT_EQ(restructured, 1);
        const auto first = Rectangles();
        restructured = 0;
        Relayout();
        EXPECT_EQ(restructured, 1);
        EXPECT_EQ(Rectangles(), first);
    }
    // A box of a fixed size standing for any element.
    std::unique_ptr<CFormulaNode> Box(std::int32_t width, std::int32_t height,
                                      std::int32_t baseline) {
        auto box = std::make_unique<TestNode>(tree_.get(), 0);
        box->SetBox(width, height, baseline);
        return box;
    }
    void LayOut(CFormulaNode& node) {
        node.PropagateSizeLevels();
        node.Measure(host_.metrics);
        node.Arrange(host_.metrics);
        node.CalcBaseline();
    }
    static LayoutBox RectOf(const CFormulaNode& node, std::int32_t row, std::int32_t index) {
        return node.GetRows().GetAt(row)->GetAt(index)->GetSubtreeRect();
    }
    bool DissolveAt(std::int32_t index) {
        CFormulaNode* node = At(index);
        std::unique_ptr<CFormulaNode> clone = Root()->Clone(nullptr);
        CaretSnapshot snapshot;
        if (!FindNodeById(*clone, node->GetNodeId())->Dissolve(&snapshot, false))
            return false;
        PlaceCaret(node, CARET_BEFORE);
        return Apply(std::move(clone), Root(), snapshot);
    }
    // Every subtree rectangle of the formula, by node id.
    std::map<std::int32_t, LayoutBox> Rectangles() const {
        std::map<std::int32_t, LayoutBox> all;
        Collect(*Root(), all);
        return all;
    }
    static void Collect(const CFormulaNode& node, std::map<std::int32_t, LayoutBox>& all) {
        all[node.GetNodeId()] = node.GetSubtreeRect();
        for (const auto& row : node.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                Collect(*row->GetAt(i), all);
    }
};

}  // namespace tq::test
