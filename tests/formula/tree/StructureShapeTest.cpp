/*
 * Runs a table of twelve structure kinds through the shape check, the layout steps, the text
 * writers and normalising. Place clears the main row and puts one node of a kind there, its rows
 * filled from one text. The tests then damage the model or run single layout steps on it, and read
 * the result from CheckShape, Dump or the row counts. They hold the layout to a split: Normalize
 * may change the model, Arrange may not, and Relayout leaves a normalised model as it is.
 */
#include <gtest/gtest.h>

#include "StructureFixture.h"
#include "engine/ParserString.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"

namespace tq {
namespace {

class StructureShapeTest : public test::StructureFixture {
protected:
    struct Kind {
        FormulaNodeType type;
        std::int32_t rows;
    };
    // The row count is the one CheckShape accepts. A logarithm has one row, since its named
    // subscript and its argument share it.
    static constexpr Kind kKinds[] = {
        {NODE_TYPE_DIVISION, 2},    {NODE_TYPE_POWER_TO, 2},   {NODE_TYPE_SUBSCRIPT, 2},
        {NODE_TYPE_SQUARE_ROOT, 1}, {NODE_TYPE_NTH_ROOT, 2},   {NODE_TYPE_FACTORIAL, 1},
        {NODE_TYPE_MODULUS, 1},     {NODE_TYPE_COLLECTION, 1}, {NODE_TYPE_UNIFICATION, 1},
        {NODE_TYPE_LOG, 1},         {NODE_TYPE_ASSIGNMENT, 2}, {NODE_TYPE_MEASURE, 2},
    };

    // A node of the kind in the main row, every row filled from `content`;
    // a logarithm gets its name part first.
    CFormulaNode* Place(FormulaNodeType type, std::u16string_view content) {
        MainRow().DeleteAll();
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(Root(), type, 0);
        if (type == NODE_TYPE_LOG)
            node->AddDefaultParts();
        for (std::int32_t r = 0; r < node->GetRows().GetCount(); ++r)
            Fill(*node->GetRows().GetAt(r), content, node->GetChildSizeLevel(r));
        // The raw pointer is taken before the move empties `node`. The main row owns the node from
        // then on, so the pointer dies with the next Place, which clears that row.
        CFormulaNode* raw = node.get();
        MainRow().Append(std::move(node));
        return raw;
    }
};

TEST_F(StructureShapeTest, EveryKindChecksItsRowCount) {
    for (const Kind& kind : kKinds) {
        CFormulaNode* node = Place(kind.type, u"a");
        EXPECT_TRUE(tree_->CheckShape().IsSound()) << kind.type;
        // One row too many, then one too few. For a division, AddRow gives 3, deleting row 2
        // brings back 2, and deleting row 1 leaves 1.
        node->GetRows().AddRow(node);
        EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::RowCount) << kind.type;
        node->GetRows().DeleteRow(kind.rows);
        node->GetRows().DeleteRow(kind.rows - 1);
        EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::RowCount) << kind.type;
    }
}

TEST_F(StructureShapeTest, ALogarithmStartsWithItsNamedSubscript) {
    CFormulaNode* log = Place(NODE_TYPE_LOG, u"x");
    EXPECT_TRUE(tree_->CheckShape().IsSound());

    NodeRow& name = *log->GetRows().GetAt(0)->GetAt(0)->GetRows().GetAt(0);
    name.GetAt(0)->SetText(u"ln");
    EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::ElementKind) << "another name";
    name.GetAt(0)->SetText(u"log");
    // Fill appends, so the name is right again but has a second element beside it, and the fault
    // comes from that element alone.
    Fill(name, u"b");
    EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::ElementKind) << "more than the name";

    log->GetRows().GetAt(0)->RemoveAt(0);
    EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::ElementKind) << "no subscript first";
    log->GetRows().GetAt(0)->DeleteAll();
    EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::ElementCount) << "nothing at all";
}

TEST_F(StructureShapeTest, EmptyAndOverfullRowsAreSafe) {
    for (const Kind& kind : kKinds) {
        for (std::u16string_view content : {u"", u"a + b c"}) {
            CFormulaNode* node = Place(kind.type, content);
            // Before any normalisation, as a reader hands it over.
            node->PropagateSizeLevels();
            // The steps are called singly because Relayout also normalises, which would fill the
            // empty rows before they were measured.
            node->Measure(host_.metrics);
            node->Arrange(host_.metrics);
            node->CalcBaseline();
            CaretStopList& stops = host_.caret.GetStopList(tree_->GetKey());
            CaretStop* before = stops.Add(std::make_unique<CaretStop>(nullptr, nullptr, node, 1));
            CaretStop* after = stops.Add(std::make_unique<CaretStop>(nullptr, nullptr, node, 4));
            node->BuildCaretStops(before, after);
            ParserString text;
            std::int32_t index = 0;
            AppendEngineText(*node, &text, &index);
            std::u16string display;
            AppendDisplayText(*node, &display, &index);

            Relayout();
            node = At(0);
            ASSERT_NE(node, nullptr);
            // Only a group may stay empty.
            if (kind.type != NODE_TYPE_COLLECTION && kind.type != NODE_TYPE_UNIFICATION) {
                for (const auto& row : node->GetRows())
                    EXPECT_GT(row->GetCount(), 0) << "a row filled, type " << kind.type;
                EXPECT_FALSE(EngineText().empty()) << kind.type;
            }
        }
    }
}

// Arranging measures and places, nothing more: what a layout mends in the
// model (an empty slot filled, a bracket paired) is the normalising step's,
// which a second run leaves as it is.
TEST_F(StructureShapeTest, ArrangingChangesNoNodeAndNormalisingMendsTheRows) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.type);
        Place(kind.type, u"");
        // The unpaired bracket gives each kind something to mend: a collection or a unification
        // may keep its empty row, so without the bracket the two dumps could be equal.
        Fill(MainRow(), u"( a");
        const std::u16string raw = Dump();
        tree_->Arrange(host_.metrics);
        EXPECT_EQ(Dump(), raw) << "arranging changed the model";

        tree_->Normalize();
        const std::u16string normalised = Dump();
        EXPECT_NE(normalised, raw);
        EXPECT_TRUE(tree_->CheckShape().IsSound());
        tree_->Arrange(host_.metrics);
        EXPECT_EQ(Dump(), normalised);
        Relayout();
        EXPECT_EQ(Dump(), normalised) << "normalising twice changed it";
    }
}

}  // namespace
}  // namespace tq
