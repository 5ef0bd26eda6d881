#pragma once
// A formula of a fake window with the window's command history, built from
// a short description of its main row, with helpers to place the caret, run
// an edit through the history and read the formula back.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ParserString.h"
#include "formula/FormulaFakes.h"
#include "formula/StructureArguments.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/SubtreeWalks.h"
#include "formula/window/commands/CCommandHistory.h"

namespace tq::test {

class EditFixture : public ::testing::Test {
public:
    // Where the caret stands: node text (or dump), kind and index.
    struct CaretAt {
        std::u16string node;
        std::int32_t kind;
        std::int32_t charIndex;
        bool operator==(const CaretAt&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const CaretAt& at) {
            return out << "{" << std::string(at.node.begin(), at.node.end()) << ", " << at.kind
                       << ", " << at.charIndex << "}";
        }
    };
    // An insertion: the caret placed on an element of the formula (kind,
    // character and the elements selected after it), the structure of that
    // type inserted there, and the formula and caret after it; caretRow,
    // where given, the row of its parent the caret node stands in.
    struct InsertCase {
        const char* what;
        std::u16string_view formula;
        std::int32_t element;
        std::int32_t kind;
        std::int32_t charIndex;
        std::int32_t selected;
        FormulaNodeType type;
        std::u16string_view result;
        CaretAt caret;
        std::optional<std::int32_t> caretRow = std::nullopt;
    };

protected:
    EditFixture() {
        tree_ = std::make_unique<CFormulaTree>(&host_, false);
        host_.formulas[tree_->GetKey()] = tree_.get();
        host_.positions[tree_->GetKey()] = 1;
        tree_->CreateRoot(NODE_TYPE_ROOT);
        host_.history = [this](CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                               const CaretSnapshot& snapshot, bool endGroup) {
            return history_.ReplaceNodes(oldParent, std::move(newParent), snapshot, endGroup);
        };
    }
    ~EditFixture() override {
        host_.history = nullptr;
        host_.caret.SetCurrentStop(nullptr);
        host_.formulas.erase(tree_->GetKey());
    }

    CFormulaNode* Root() const { return tree_->GetRoot(); }
    NodeRow& MainRow() const { return *Root()->GetRows().GetAt(0); }

    // A node of the description's token: ( ) + - * , are brackets and
    // operators, _ an empty placeholder, "text" free text, anything else an
    // editable text.
    std::unique_ptr<CFormulaNode> Token(CFormulaNode* parent, const std::u16string& token,
                                        std::int32_t level = 0) {
        FormulaNodeType type = NODE_TYPE_EDIT_STRING;
        if (token == u"(")
            type = NODE_TYPE_OPEN_BRACE;
        else if (token == u")")
            type = NODE_TYPE_CLOSE_BRACE;
        else if (token == u"+")
            type = NODE_TYPE_PLUS;
        else if (token == u"-")
            type = NODE_TYPE_MINUS;
        else if (token == u"*")
            type = NODE_TYPE_MULTIPLICATION;
        else if (token == u",")
            type = NODE_TYPE_COMMA;
        else if (token.size() > 1 && token.front() == u'"')
            type = NODE_TYPE_TEXT_STRING;
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(parent, type, level);
        if (type == NODE_TYPE_TEXT_STRING)
            node->SetText(token.substr(1, token.size() - 2));
        else if (type == NODE_TYPE_EDIT_STRING && token != u"_")
            node->SetText(token);
        return node;
    }
    // Fills a row from blank-separated tokens.
    void Fill(NodeRow& row, std::u16string_view tokens, std::int32_t level = 0) {
        std::size_t at = 0;
        while (at < tokens.size()) {
            const std::size_t end = std::min(tokens.find(u' ', at), tokens.size());
            if (end > at)
                row.Append(
                    Token(row.GetOwner(), std::u16string(tokens.substr(at, end - at)), level));
            at = end + 1;
        }
    }
    // The main row from the description, laid out with the caret at the
    // formula's start.
    void Build(std::u16string_view tokens) {
        MainRow().DeleteAll();
        Fill(MainRow(), tokens);
        Relayout();
    }
    void Relayout() {
        CaretSnapshot start;
        start.SetToFormulaStart(tree_.get());
        tree_->RelayoutToSnapshot(start, RelayoutReason::Layout);
    }

    CFormulaNode* At(std::int32_t index) const { return MainRow().GetAt(index); }
    // A stand-in structure of that type with two rows filled from
    // descriptions (a fraction: numerator and denominator).
    test::TestNode* AddStructure(NodeRow& row, FormulaNodeType type, std::u16string_view first,
                                 std::u16string_view second) {
        auto node = std::make_unique<test::TestNode>(tree_.get(), 0, type, 2);
        node->SetText(u"F");
        Fill(*node->Row(0), first);
        Fill(*node->Row(1), second);
        test::TestNode* raw = node.get();
        row.Append(std::move(node));
        return raw;
    }
    // A structure of a real kind appended to the row, its rows filled from
    // descriptions at the levels the kind gives them.
    CFormulaNode* AddNode(NodeRow& row, FormulaNodeType type,
                          std::initializer_list<std::u16string_view> rows, std::int32_t level = 0) {
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(row.GetOwner(), type, level);
        std::int32_t r = 0;
        for (std::u16string_view description : rows) {
            if (NodeRow* target = node->GetRows().GetAt(r))
                Fill(*target, description, node->GetChildSizeLevel(r));
            ++r;
        }
        CFormulaNode* raw = node.get();
        row.Append(std::move(node));
        return raw;
    }
    // A structure built as text conversion builds one (StructureArguments.h),
    // each argument filled from its description, appended to the row.
    CFormulaNode* AddWithArguments(NodeRow& row, FormulaNodeType type,
                                   const std::vector<std::u16string_view>& arguments,
                                   std::int32_t level = 0) {
        std::unique_ptr<CFormulaNode> node =
            MakeWithArguments(*tree_, row.GetOwner(), type, level, arguments,
                              [this](CFormulaNode& owner, std::int32_t, std::u16string_view tokens,
                                     std::int32_t rowLevel) {
                                  NodeRow scratch(&owner);
                                  Fill(scratch, tokens, rowLevel);
                                  return scratch.Clear();
                              });
        CFormulaNode* raw = node.get();
        row.Append(std::move(node));
        return raw;
    }
    // The formula's first stop and the chain from it.
    std::vector<CaretAt> Chain(std::size_t count) const {
        const CaretStopList* stops = host_.caret.FindStopList(tree_->GetKey());
        return ChainFrom(stops ? stops->GetAt(0) : nullptr, count);
    }
    // The caret chain from a stop: node, kind and index of each stop.
    std::vector<CaretAt> ChainFrom(const CaretStop* stop, std::size_t count) const {
        std::vector<CaretAt> chain;
        for (; stop && chain.size() < count; stop = stop->GetNext())
            chain.push_back({Dump(*stop->GetNode()), stop->GetKind(), stop->GetCharIndex()});
        return chain;
    }
    // Puts the caret on a stop of the node; fails the test when there is none.
    void PlaceCaret(const CFormulaNode* node, std::int32_t kind, std::int32_t charIndex = -1,
                    std::int32_t selected = 0, std::int32_t textSelected = 0) {
        host_.caret.SetCurrentStop(host_.caret.FindStop(node, kind, charIndex));
        // A node of a stand-in structure has no stops: it gets one.
        if (!host_.caret.GetCurrentStop() && node->GetParent() &&
            node->GetParent()->GetType() != NODE_TYPE_ROOT)
            host_.caret.SetCurrentStop(
                host_.caret.GetStopList(tree_->GetKey())
                    .Add(std::make_unique<CaretStop>(
                        nullptr, nullptr, const_cast<CFormulaNode*>(node), kind, charIndex)));
        ASSERT_NE(host_.caret.GetCurrentStop(), nullptr) << "no such stop";
        host_.caret.SetSelectedCount(selected);
        host_.caret.SetTextSelection(textSelected);
    }

    // Runs an edit's result through the history; false when it declined or
    // the command refused.
    bool Apply(std::unique_ptr<CFormulaNode> clone, CFormulaNode* oldParent,
               const CaretSnapshot& snapshot) {
        if (!clone)
            return false;
        return tree_->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
    }
    // Runs an edit called as edit(caret, &created, &oldParent, &snapshot).
    template <typename Edit>
    bool Run(Edit edit) {
        CFormulaNode* created = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        auto clone = edit(&host_.caret, &created, &oldParent, &snapshot);
        return Apply(std::move(clone), oldParent, snapshot);
    }
    bool Insert(FormulaNodeType type) {
        return Run([&](FormulaCaret*, CFormulaNode** created, CFormulaNode** oldParent,
                       CaretSnapshot* snapshot) {
            return tree_->InsertByType(type, created, oldParent, snapshot);
        });
    }
    // Deletes at the caret as the window's delete commands do with a text.
    bool Delete(bool backward) {
        CFormulaNode* node = host_.caret.GetCurrentStop()->GetNode();
        CFormulaNode* parent = node->GetParent();
        std::unique_ptr<CFormulaNode> clone = parent->Clone(nullptr);
        CaretSnapshot snapshot;
        if (!FindNodeById(*clone, node->GetNodeId())->Dissolve(&snapshot, backward))
            return false;
        return Apply(std::move(clone), parent, snapshot);
    }

    // The nesting of the formula: an open bracket shows its row in [ ]
    // after its glyph, a close bracket with content before it; _ is a
    // placeholder.
    static std::u16string Dump(const CFormulaNode& node) {
        // Only the root and the brackets show row 0 this way: a structure
        // dumps its rows below, and dumping them twice would cost 2^depth.
        std::u16string inner;
        const NodeRow* row = node.GetRows().GetAt(0);
        if (row && (node.GetType() == NODE_TYPE_ROOT || node.GetType() == NODE_TYPE_OPEN_BRACE ||
                    node.GetType() == NODE_TYPE_CLOSE_BRACE))
            for (std::int32_t i = 0; i < row->GetCount(); ++i) {
                if (i > 0)
                    inner += u" ";
                inner += Dump(*row->GetAt(i));
            }
        switch (node.GetType()) {
            case NODE_TYPE_ROOT:
                return inner;
            case NODE_TYPE_OPEN_BRACE:
                return u"([" + inner + u"]";
            case NODE_TYPE_CLOSE_BRACE:
                return inner.empty() ? u")" : u"[" + inner + u"])";
            case NODE_TYPE_EDIT_STRING:
                return node.IsEmptyPlaceholder() ? u"_" : node.GetText();
            case NODE_TYPE_PICTURE:
                return u"pic";
            default:
                break;
        }
        if (node.GetRows().GetCount() == 0)
            return node.GetText();
        // Any other structure: its name and its rows in braces.
        std::u16string rows = KindName(node) + u"{";
        for (std::int32_t r = 0; r < node.GetRows().GetCount(); ++r) {
            const NodeRow& row = *node.GetRows().GetAt(r);
            rows += r > 0 ? u"|" : u"";
            for (std::int32_t i = 0; i < row.GetCount(); ++i)
                rows += (i > 0 ? u" " : u"") + Dump(*row.GetAt(i));
        }
        return rows + u"}";
    }
    std::u16string Dump() const { return Dump(*Root()); }
    static std::u16string KindName(const CFormulaNode& node) {
        if (!node.GetText().empty())
            return node.GetText();
        switch (node.GetType()) {
            case NODE_TYPE_DIVISION:
                return u"frac";
            case NODE_TYPE_POWER_TO:
                return u"pow";
            case NODE_TYPE_SUBSCRIPT:
                return u"sub";
            case NODE_TYPE_SQUARE_ROOT:
                return u"sqrt";
            case NODE_TYPE_NTH_ROOT:
                return u"root";
            case NODE_TYPE_MODULUS:
                return u"abs";
            case NODE_TYPE_COLLECTION:
                return u"coll";
            case NODE_TYPE_UNIFICATION:
                return u"sys";
            default:
                return node.GetText();
        }
    }
    // The main row's engine text, as an equation exports its left side.
    std::u16string EngineText() const {
        ParserString out;
        for (std::int32_t i = 0; i < MainRow().GetCount(); ++i)
            AppendEngineText(*MainRow().GetAt(i), &out, &i);
        return out.GetText();
    }
    std::u16string DisplayText() const {
        std::u16string out;
        std::int32_t index = 0;
        AppendDisplayText(*Root(), &out, &index);
        return out;
    }
    CaretAt Caret() const {
        const CaretStop* stop = host_.caret.GetCurrentStop();
        if (!stop)
            return {u"none", 0, -1};
        return {Dump(*stop->GetNode()), stop->GetKind(), stop->GetCharIndex()};
    }
    // The row of its parent that holds the caret node.
    std::int32_t CaretRow() const {
        const CFormulaNode* node = host_.caret.GetCurrentStop()->GetNode();
        NodeRow* row = nullptr;
        node->GetParent()->GetRows().IndexOf(node, &row);
        for (std::int32_t r = 0; r < node->GetParent()->GetRows().GetCount(); ++r)
            if (node->GetParent()->GetRows().GetAt(r) == row)
                return r;
        return -1;
    }
    void ExpectInsertion(const InsertCase& c) {
        Build(c.formula);
        PlaceCaret(At(c.element), c.kind, c.charIndex, c.selected);
        ASSERT_TRUE(Insert(c.type)) << c.what;
        EXPECT_EQ(Dump(), c.result) << c.what;
        EXPECT_EQ(Caret(), c.caret) << c.what;
        if (c.caretRow) {
            EXPECT_EQ(CaretRow(), *c.caretRow) << c.what;
        }
    }

    FormulaServices services_;
    FakeHost host_{services_};
    std::unique_ptr<CFormulaTree> tree_;
    CCommandHistory history_{host_.caret};
};

}  // namespace tq::test
