// The bytes a document is written as, compared exactly, and read back to
// the same bytes.

#include <gtest/gtest.h>

#include "ArchiveFixture.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"

namespace tq::test {
namespace {

// Checks saved formulas against bytes spelt by hand with Bytes, so a change of the written format
// shows up as a failed comparison. A test builds a formula with the fixture's helpers, passes it
// through Save, and compares either the whole archive or, by Find, one stretch of it. What was
// written is then read back, to be saved again or to have its nodes inspected. Object numbers and
// class preambles run on through the whole archive, so OneTextFormula fits just the first formula:
// it starts at object 0 and spells out the preambles that later objects leave out.
class ArchiveBytesTest : public ArchiveFixture {
protected:
    // The formula body of a main row holding one editable text, as the first
    // formula of an archive writes it.
    static ByteVector OneTextFormula(std::u16string_view text, bool placeholder) {
        // clang-format off
        return Bytes()
            .Preamble(true).I32(0)                       // the formula, object 0
            .I16(2).Preamble(true).I32(1).Construct(0)   // root, object 1
            .I32(1).I32(1)                               // one row, one child
            .I16(20).Preamble(true).I32(2).Construct(0)  // editable text, object 2
            .Preamble(true).I32(3)                       // its node part, object 3
            .I32(0).Wide(text)                           // no rows, its text
            .U8({placeholder})                           // empty placeholder
            .U8({1, 1})                                  // editable, deletable
            .Wide(u"");                                  // the root's text
        // clang-format on
    }

    // Both checks run even when the first fails, since EXPECT_EQ does not end the test: a format
    // change and a reader that disagrees with the writer are reported together.
    void ExpectBytes(const ByteVector& written, const ByteVector& expected) {
        EXPECT_EQ(written, expected)
            << "written:" << Hex(written) << "\nexpected:" << Hex(expected);
        ExpectStable(written);
    }
    // Resave reads with ReadDocument and writes at once, without the shape check that Save makes,
    // so a field the reader loses or alters shows as a difference here. Tests that match just a
    // stretch of the archive call this directly to cover the rest of it.
    void ExpectStable(const ByteVector& written) {
        const ByteVector again = Resave(written);
        EXPECT_EQ(again, written) << "read and written again:" << Hex(again)
                                  << "\nfirst written:" << Hex(written);
    }
};

// A fragment's storage goes with a move, so the fragment left behind cannot
// read what its new owner may free.
TEST(ArchiveFragmentTest, AMovedFragmentTakesItsStorageAndLeavesNothingBehind) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    const ArchiveFragment::Mark marks[] = {{1, ArchiveClass::None}};
    ArchiveFragment a(bytes, marks, 1);
    // The comparison copy has to be built before the move, while a still has its bytes, marks and
    // count to give.
    const ArchiveFragment copy(a.Bytes(), a.Marks(), a.ObjectCount());
    ArchiveFragment b(std::move(a));
    EXPECT_TRUE(b == copy);
    EXPECT_TRUE(a.Bytes().empty() && a.Marks().empty() && a.ObjectCount() == 0);
    // The way back goes through move assignment, into a fragment that was itself moved from; the
    // constructor was tested above.
    a = std::move(b);
    EXPECT_TRUE(a == copy);
    EXPECT_TRUE(b.Bytes().empty() && b.Marks().empty() && b.ObjectCount() == 0);
}

TEST_F(ArchiveBytesTest, WorkedExampleIs127Bytes) {
    auto formula = TextFormula({u"x"});
    const ByteVector expected = Bytes()
                                    .Append(ArchiveHeader())
                                    .Append(DocumentFraming(1))
                                    .Append(OneTextFormula(u"x", false));
    // The length of the hand-spelt bytes is settled before the archive is compared with them: 35
    // for the header, 19 for the framing and 73 for the formula make 127.
    ASSERT_EQ(expected.size(), 127u);
    ExpectBytes(Save({formula.get()}), expected);
}

// Laid out, an empty placeholder holds one blank.
TEST_F(ArchiveBytesTest, NewDocumentsEmptyFormulaIsOnePlaceholder) {
    // The text is set empty, yet one blank is expected: Save has the shape checked as laid out
    // before it writes. The byte after the text is then 1, marking the placeholder.
    auto formula = TextFormula({u""});
    ExpectBytes(Save({formula.get()}), Bytes()
                                           .Append(ArchiveHeader())
                                           .Append(DocumentFraming(1))
                                           .Append(OneTextFormula(u" ", true)));
}

// Each child is followed by two bytes, editable then deletable: 1, 1 for the "2", 0, 1 for the
// plus and 1, 0 for the "3". Object numbers show the difference in bodies: a text takes two, one
// for itself and one for its node part (2 and 3, then 5 and 6), while the plus takes only 4.
TEST_F(ArchiveBytesTest, EachChildCarriesItsFlagBytes) {
    auto formula = TextFormula({u"2"});
    CFormulaNode* root = formula->GetRoot();
    std::unique_ptr<CFormulaNode> plus = formula->CreateNode(root, NODE_TYPE_PLUS, 0);
    // The flag is set while the test still owns the node; after the move into the row this pointer
    // is empty.
    plus->SetOwnEditable(false);
    root->GetRows().GetAt(0)->Append(std::move(plus));
    std::unique_ptr<CFormulaNode> three = Text(*formula, root, u"3");
    three->SetOwnDeletable(false);
    root->GetRows().GetAt(0)->Append(std::move(three));
    // The plus's text is taken from the node at index 1, so the expected bytes do not depend on
    // which character the kind shows.
    const std::u16string plusText = root->GetRows().GetAt(0)->GetAt(1)->GetText();

    // clang-format off
    const ByteVector expected = Bytes()
        .Append(ArchiveHeader()).Append(DocumentFraming(1))
        .Preamble(true).I32(0)
        .I16(2).Preamble(true).I32(1).Construct(0)
        .I32(1).I32(3)
        .I16(20).Preamble(true).I32(2).Construct(0)
        .Preamble(true).I32(3).I32(0).Wide(u"2").U8({0})
        .U8({1, 1})
        .I16(7).Preamble(true).I32(4).Construct(0)   // the plus: node base body
        .I32(0).Wide(plusText)
        .U8({0, 1})
        .I16(20).I32(5).Construct(0)                 // no preambles again
        .I32(6).I32(0).Wide(u"3").U8({0})
        .U8({1, 0})
        .Wide(u"");
    // clang-format on
    ExpectBytes(Save({formula.get()}), expected);
}

// Numbering continues over formulas: the first uses objects 0 to 3, so the second is object 4 and
// its nodes are constructed with 4, not 0. Its classes were all introduced by the first formula,
// hence no preambles.
TEST_F(ArchiveBytesTest, SecondFormulaWritesNoPreamblesAndRefersToItself) {
    auto first = TextFormula({u"x"});
    auto second = TextFormula({u"y"});
    // clang-format off
    const ByteVector expected = Bytes()
        .Append(ArchiveHeader()).Append(DocumentFraming(2))
        .Append(OneTextFormula(u"x", false))
        .I32(4)                                      // the second formula, object 4
        .I16(2).I32(5).Construct(4)                  // its root refers to object 4
        .I32(1).I32(1)
        .I16(20).I32(6).Construct(4)
        .I32(7).I32(0).Wide(u"y").U8({0})
        .U8({1, 1})
        .Wide(u"");
    // clang-format on
    ExpectBytes(Save({first.get(), second.get()}), expected);
}

// The unit of a Real result: type, category, the coefficient and the unit
// factors, each factor twice.
TEST_F(ArchiveBytesTest, MeasureOfTwoFactorsWritesEachFactorTwice) {
    auto formula = TextFormula({});
    CNumberTypeFormulaNode* result = AddEquation(*formula, RESULT_TYPE_REAL);
    CompoundNumberMeasure measure(u"s", -1);
    // The factor m is added after s but is expected first in the bytes, so the order written is
    // the sorted one, not that of insertion.
    measure.InsertSorted(u"m", 2);
    result->SetUnitText(u"Acceleration");
    result->SetUnit(CoeffMeasure<Real>{Real(24, 1), measure});

    // Just the unit's bytes are spelt out and searched for; the equation around them is left to
    // the stability check. The NumberMeasure preamble stands between the two copies of m and is
    // not repeated for s.
    const ByteVector written = Save({formula.get()});
    // clang-format off
    const ByteVector unit = Bytes()
        .I32(RESULT_TYPE_REAL).Wide(u"Acceleration")
        .Preamble(false)                             // CoeffMeasure<Real>
        .Preamble(false).Wide(u"1.00000000e+00")     // Real
        .Preamble(false)                             // CompoundNumberMeasure
        .Preamble(false)                             // the vector of factors
        .I32(2).I32(0)                               // count, item version
        .Wide(u"m").I32(2)
        .Preamble(false)                             // NumberMeasure
        .Wide(u"m").I32(2)
        .Wide(u"s").I32(-1)
        .Wide(u"s").I32(-1)
        .Preamble(false);                            // RealResultTypeParams
    // clang-format on
    EXPECT_NE(Find(written, unit), std::string::npos) << Hex(written);
    ExpectStable(written);

    const auto read = ReadDocument(written, Factory());
    auto* readResult =
        static_cast<CNumberTypeFormulaNode*>(read[0]->FindNodeOfType(NODE_TYPE_REAL_NUMBER_TYPE));
    // FindNodeOfType may find nothing, so the test must stop here before the pointer is used.
    ASSERT_NE(readResult, nullptr);
    EXPECT_EQ(readResult->GetUnitType(), RESULT_TYPE_REAL);
    EXPECT_EQ(*readResult->GetUnitText(), u"Acceleration");
    const CoeffMeasure<Real>& readUnit = *std::as_const(*readResult).GetRealUnit();
    EXPECT_EQ(readUnit.measure, measure);
    EXPECT_EQ(readUnit.coefficient.ToText(), u"1.00000000e+00");
}

TEST_F(ArchiveBytesTest, RealTextHasAllDigitsOfItsPrecision) {
    auto formula = TextFormula({});
    CNumberTypeFormulaNode* result = AddEquation(*formula, RESULT_TYPE_COMPLEX);
    // At precision 53 the value -2.5 is written with 17 significant digits, against 9 at precision
    // 24 in the test above. Zero has 16 places after the point and no exponent.
    result->SetUnit(CoeffMeasure<Complex>{Complex(Real(53, -2.5), Real(53, 0)), {}});

    const ByteVector written = Save({formula.get()});
    const ByteVector coefficient = Bytes()
                                       .Preamble(false)  // Complex
                                       .Preamble(false)  // Real
                                       .Wide(u"-2.5000000000000000e+00")
                                       .Wide(u"0.0000000000000000");  // Real introduced
    EXPECT_NE(Find(written, coefficient), std::string::npos) << Hex(written);
    ExpectStable(written);
}

TEST_F(ArchiveBytesTest, NumberNodeWithoutUnitWritesTypeAndTextOnly) {
    auto formula = TextFormula({});
    auto* result =
        static_cast<CRealNumberTypeFormulaNode*>(AddEquation(*formula, RESULT_TYPE_REAL));
    // The expected parameters come from the node itself, so the test holds whatever defaults the
    // node was built with.
    const RealResultTypeParams& p = result->GetParams();

    const ByteVector written = Save({formula.get()});
    // A zero type and an empty text are followed directly by the preamble of the parameters; no
    // coefficient or factors come between.
    const ByteVector tail = Bytes()
                                .I32(0)
                                .Wide(u"")
                                .Preamble(false)
                                .I32(p.Precision)
                                .I32(p.ExpCount)
                                .I32(p.AngleMeasure)
                                .I32(p.ShowMeasure)
                                .I32(0)
                                .I32(0);
    EXPECT_NE(Find(written, tail), std::string::npos) << Hex(written);
    ExpectStable(written);
}

// The integer record stores no ShowMeasure: the node read keeps the one its
// constructor took from the settings.
TEST_F(ArchiveBytesTest, IntegerRecordKeepsTheSettingsShowMeasure) {
    auto formula = TextFormula({});
    auto* result =
        static_cast<CIntegerNumberTypeFormulaNode*>(AddEquation(*formula, RESULT_TYPE_INTEGER));
    IntegerResultTypeParams params = result->GetParams();
    const std::int32_t fromSettings = params.ShowMeasure;
    // ShowMeasure is switched to the other value before saving, so it differs from the settings.
    // If they give 1, the saved node has 0 and the node read must have 1 again; without the
    // switch, a stored value could not be told from a kept one.
    params.ShowMeasure = fromSettings ? 0 : 1;
    params.Notation = 3;
    result->SetParams(params);

    const ByteVector written = Save({formula.get()});
    // After the preamble comes the notation, 3, then two zero fields.
    EXPECT_NE(Find(written, Bytes().Preamble(false).I32(3).I32(0).I32(0)), std::string::npos);
    const auto read = ReadDocument(written, Factory());
    auto* readResult = static_cast<CIntegerNumberTypeFormulaNode*>(
        read[0]->FindNodeOfType(NODE_TYPE_INTEGER_NUMBER_TYPE));
    ASSERT_NE(readResult, nullptr);
    EXPECT_EQ(readResult->GetParams().Notation, 3);
    EXPECT_EQ(readResult->GetParams().ShowMeasure, fromSettings);
}

TEST_F(ArchiveBytesTest, PictureKeepsAHalfTransparentPixel) {
    auto formula = TextFormula({u"a"});
    CFormulaNode* root = formula->GetRoot();
    std::unique_ptr<CFormulaNode> picture = formula->CreateNode(root, NODE_TYPE_PICTURE, 0);
    // The first pixel has alpha 0x80 and the second 0xFF, so a lost or forced alpha would change
    // the first.
    const ArgbImage image{2, 1, {0x80112233, 0xFF445566}};
    static_cast<CPictureFormulaNode&>(*picture).SetImage(image);
    root->GetRows().GetAt(0)->Append(std::move(picture));

    // Each pixel is stored low byte first, so 0x80112233 becomes 33 22 11 80. The 8 before the
    // pixels equals their length: two pixels of four bytes.
    const ByteVector written = Save({formula.get()});
    const ByteVector pixels = Bytes().I32(2).I32(1).I32(0x26200A).I32(8).U8(
        {0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF});
    EXPECT_NE(Find(written, pixels), std::string::npos) << Hex(written);
    ExpectStable(written);

    const auto read = ReadDocument(written, Factory());
    const auto* readPicture =
        static_cast<CPictureFormulaNode*>(read[0]->FindNodeOfType(NODE_TYPE_PICTURE));
    ASSERT_NE(readPicture, nullptr);
    ASSERT_NE(readPicture->GetImage(), nullptr);
    EXPECT_EQ(*readPicture->GetImage(), image);
}

// Nodes read take new ids of the formula they are read into, in reading
// order, and the clipboard body frames the same formulas with its count.
TEST_F(ArchiveBytesTest, ReadNodesTakeFreshIdsAndClipboardFramesTheSameFormulas) {
    auto formula = TextFormula({u"x", u"y"});
    // Numbers far from 1 are given before writing, so the ids 1, 2 and 3 found at the end cannot
    // be the old ones carried over.
    formula->RenumberNodes(5000);
    const ByteVector body =
        WriteClipboardBody(std::vector<const CFormulaTree*>{formula.get()}, true);
    const ByteVector document = Save({formula.get()});
    // The first 54 bytes, 35 of header and 19 of framing, are cut from the document. The clipboard
    // body has the same header, then a four-byte zero in place of the framing, then the same
    // formula bytes.
    const std::size_t framing = ArchiveHeader().size() + DocumentFraming(1).size();
    EXPECT_EQ(body, Bytes()
                        .Append(ArchiveHeader())
                        .I32(0)
                        .Append(ByteVector(document.begin() + framing, document.end()))
                        .Get());
    ClipboardFormulas read = ReadClipboardBody(body, Factory());
    EXPECT_EQ(read.wholeCount, 0);
    // One formula is read although wholeCount is 0, and the test must stop here if there is none,
    // as the next line indexes the list.
    ASSERT_EQ(read.formulas.size(), 1u);
    const CFormulaNode* root = read.formulas[0]->GetRoot();
    EXPECT_EQ(root->GetNodeId(), 1);
    EXPECT_EQ(root->GetRows().GetAt(0)->GetAt(0)->GetNodeId(), 2);
    EXPECT_EQ(root->GetRows().GetAt(0)->GetAt(1)->GetNodeId(), 3);
}

}  // namespace
}  // namespace tq::test
