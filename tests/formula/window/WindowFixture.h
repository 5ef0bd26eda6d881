#pragma once
// A formula window's state on fake metrics, without a screen: documents of
// one-text formulas laid out one below another, and the caret controller on
// them.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/StructureArguments.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/OneTextFormula.h"

namespace tq::test {

// A formula of one big operator whose parts (variable, start, upper bound,
// body) are texts, as text conversion makes them.
inline std::unique_ptr<CFormulaTree> MakeBigOperator(
    FormulaWindowState& window, FormulaNodeType type,
    std::initializer_list<std::u16string_view> parts) {
    auto tree = std::make_unique<CFormulaTree>(&window, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    row.DeleteAll();
    row.Append(MakeWithTextArguments(*tree, root, type, parts));
    return tree;
}

// A formula of one structure whose rows hold one text each, appended to the
// window's document.
inline CFormulaTree& AppendStructure(FormulaWindowState& window, FormulaNodeType type,
                                     std::initializer_list<std::u16string_view> texts) {
    auto tree = std::make_unique<CFormulaTree>(&window, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    row.DeleteAll();
    auto node = tree->CreateNode(root, type, 0);
    std::int32_t r = 0;
    for (std::u16string_view text : texts) {
        NodeRow& part = *node->GetRows().GetAt(r);
        part.DeleteAll();
        auto leaf =
            tree->CreateNode(node.get(), NODE_TYPE_EDIT_STRING, node->GetChildSizeLevel(r++));
        leaf->SetText(text);
        part.Append(std::move(leaf));
    }
    row.Append(std::move(node));
    CFormulaTree& made = *tree;
    window.AppendFormula(std::move(tree));
    return made;
}

// Each document formula's display text, in document order.
inline std::vector<std::u16string> FormulaTexts(const FormulaWindowState& window) {
    std::vector<std::u16string> texts;
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i) {
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*window.GetFormula(i)->GetRoot(), &text, &index);
        texts.push_back(text);
    }
    return texts;
}

class WindowFixture : public ::testing::Test {
protected:
    static constexpr std::int32_t kLeft = 5;
    static constexpr std::int32_t kTop = 5;
    static constexpr std::int32_t kGap = 10;

    // A new formula of the window holding one edit text, laid out at (x, y),
    // not yet in the document.
    std::unique_ptr<CFormulaTree> Make(std::u16string_view text, std::int32_t x = kLeft,
                                       std::int32_t y = kTop) {
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        Fill(*tree, text);
        tree->originX = x;
        tree->originY = y;
        tree->Relayout(RelayoutReason::Layout);
        return tree;
    }
    static void Fill(CFormulaTree& tree, std::u16string_view text) { FillWithText(tree, text); }
    // The formulas of the texts in document order, each below the last.
    void Document(std::initializer_list<std::u16string_view> texts) {
        for (std::u16string_view text : texts) {
            const std::int32_t count = window_.GetFormulaCount();
            const std::int32_t y =
                count == 0 ? kTop : window_.GetFormula(count - 1)->GetRect().bottom + kGap;
            window_.AppendFormula(Make(text, kLeft, y));
        }
    }
    CFormulaTree& Formula(std::int32_t index) const { return *window_.GetFormula(index); }
    // Each formula's display text, in document order.
    std::vector<std::u16string> Texts() const { return FormulaTexts(window_); }
    std::vector<std::int32_t> Keys() const {
        std::vector<std::int32_t> keys;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            keys.push_back(Formula(i).GetKey());
        return keys;
    }
    // The text node of a document formula.
    CFormulaNode* Text(std::int32_t index) const {
        return Formula(index).GetRoot()->GetRows().GetAt(0)->GetAt(0);
    }
    CaretStop* Stop(std::int32_t formula, std::int32_t kind, std::int32_t charIndex = -1) const {
        return caret_.FindStop(Text(formula), kind, charIndex);
    }
    void PlaceCaret(std::int32_t formula, std::int32_t kind, std::int32_t charIndex = -1) {
        caret_.PlaceAtNode(Text(formula), false, kind, charIndex, 0);
        ASSERT_NE(caret_.GetCurrentStop(), nullptr);
    }
    // The middle of a stop's caret line.
    static gfx::Point MiddleOf(const CaretStop& stop) {
        const NodeRect line = stop.GetCaretLine().RoundedPixels();
        return {(line.left + line.right) / 2, (line.top + line.bottom) / 2};
    }
    // Where the caret stands: formula index, kind, character index.
    struct CaretAt {
        std::int32_t formula;
        std::int32_t kind;
        std::int32_t charIndex;
        bool operator==(const CaretAt&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const CaretAt& at) {
            return out << "{" << at.formula << ", " << at.kind << ", " << at.charIndex << "}";
        }
    };
    CaretAt Caret() const {
        const CaretStop* stop = caret_.GetCurrentStop();
        if (!stop)
            return {-1, 0, -1};
        return {window_.DocumentIndexOf(stop->GetNode()->GetFormulaKey()), stop->GetKind(),
                stop->GetCharIndex()};
    }
    std::int32_t Index(std::int32_t key) {
        std::int32_t position = -99;
        return window_.GetFormulaIndex(key, position) ? position : -99;
    }

    FormulaServices services_;
    gfx::FakeTextMetrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    CFormulaCaret& caret_ = window_.GetCaret();
};

}  // namespace tq::test
