// The skim of a document's formulas against the reader: every formula of a
// generated long document is taken with the fragment that reading and
// writing it gives, and formulas that are not as normalising leaves them,
// too deep, of a wrong shape or cut short are refused or thrown on, the
// reader agreeing throughout.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ArchiveFixture.h"
#include "SkimOracle.h"
#include "formula/document/ArchiveInput.h"
#include "formula/document/FormulaSkim.h"
#include "formula/nodes/NodeRow.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

// Taken means the skim gave a fragment, Refused that it returned none, and Threw that it raised
// ArchiveError. No row below expects Threw, so a throw fails the row.
enum class Verdict { Taken, Refused, Threw };

// The builders and table lambdas below are not members, so the fixture's helpers are made public
// here for them to call through a FormulaSkimTest&.
class FormulaSkimTest : public ArchiveFixture {
public:
    using ArchiveFixture::AddEquation;
    using ArchiveFixture::NewFormula;
    using ArchiveFixture::Save;
    using ArchiveFixture::Text;
    using ArchiveFixture::TextFormula;

    // Written as it stands, not normalised first.
    static ByteVector Raw(const CFormulaTree& formula) {
        // Goes straight to WriteDocument, which lets a row hold a shape that normalising in Save
        // would change first.
        const CFormulaTree* list[] = {&formula};
        return WriteDocument(std::span<const CFormulaTree* const>(list));
    }
    static std::unique_ptr<CFormulaNode> Node(CFormulaTree& formula, CFormulaNode* parent,
                                              FormulaNodeType type) {
        return formula.CreateNode(parent, type, 0);
    }
    static NodeRow& Row(CFormulaNode& node, std::int32_t row = 0) {
        // The row has to exist for the node's type: divisions, powers and equations are used here
        // with rows 0 and 1.
        return *node.GetRows().GetAt(row);
    }
    // A formula of an empty main row, to fill.
    std::unique_ptr<CFormulaTree> Empty() {
        std::unique_ptr<CFormulaTree> formula = NewFormula();
        formula->CreateRoot(NODE_TYPE_ROOT);
        return formula;
    }

protected:
    // The skim of the document's first formula.
    static Verdict SkimFirst(const ByteVector& bytes) {
        // The two narrow strings are the document's tag and version and the integer is its count
        // of formulas. They have to be read in this order to bring the input to the first formula.
        ArchiveInput in(bytes);
        in.Narrow();
        in.Narrow();
        in.I32();
        // The try holds the skim alone, so an error in the framing is not counted as the skim's
        // verdict.
        try {
            return SkimFormula(in) ? Verdict::Taken : Verdict::Refused;
        } catch (const ArchiveError&) {
            return Verdict::Threw;
        }
    }
};

TEST_F(FormulaSkimTest, EveryFormulaOfAGeneratedLongDocumentIsTakenAsTheReaderWritesIt) {
    const std::filesystem::path path = std::string(TQ_LONG_DOCUMENTS) + "/long-300.tqx";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const ByteVector bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const fuzz::SkimTally tally = fuzz::CheckSkims(bytes, Factory());
    // A null contradiction means that the skim and the reader agreed on all the formulas;
    // otherwise it is the text that says where they differ.
    EXPECT_EQ(tally.contradiction, nullptr) << tally.contradiction;
    EXPECT_EQ(tally.formulas, 300);
    // Taking fewer than 300 would still agree with the reader, so this separate count checks that
    // no formula of an ordinary long document is refused by the skim.
    EXPECT_EQ(tally.accepted, 300);
}

TEST_F(FormulaSkimTest, TheSkimAgreesWithTheReaderOnEverySavedDocumentSeed) {
    std::int32_t accepted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(TQ_FUZZ_CORPUS) / "document_archive")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const ByteVector bytes{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
        // A seed may hold formulas the skim refuses, so for a single file agreement is required
        // but no number taken.
        const fuzz::SkimTally tally = fuzz::CheckSkims(bytes, Factory());
        EXPECT_EQ(tally.contradiction, nullptr)
            << entry.path().filename() << ": " << tally.contradiction;
        accepted += tally.accepted;
    }
    // The seeds are saved documents: some of their formulas are taken.
    EXPECT_GT(accepted, 0);
}

TEST_F(FormulaSkimTest, TheSkimOfAWholeDocumentJoinsIntoTheBytesTheFormulasWrite) {
    // Three formulas of different content, so that joining is tried across a change of node
    // classes and not on repeats of one formula.
    std::unique_ptr<CFormulaTree> number = TextFormula({u"2"});
    std::unique_ptr<CFormulaTree> equation = Empty();
    AddEquation(*equation, RESULT_TYPE_REAL);
    std::unique_ptr<CFormulaTree> integer = Empty();
    AddEquation(*integer, RESULT_TYPE_INTEGER);
    const ByteVector saved = Save({number.get(), equation.get(), integer.get()});

    ArchiveInput in(saved);
    in.Narrow();
    in.Narrow();
    const std::int32_t count = in.I32();
    ArchiveOutput joined;
    // The same framing that was just read from `saved`, written in the same order, because the
    // fragments carry the formulas alone.
    joined.Narrow(kDocumentTag);
    joined.Narrow(kDocumentVersion);
    joined.I32(count);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::optional<ArchiveFragment> fragment = SkimFormula(in);
        // Each skim has to leave the input at the start of the next formula, so the loop stops at
        // the first one refused.
        ASSERT_TRUE(fragment) << "formula " << i;
        joined.Append(*fragment);
    }
    // Reaching the end shows that the skims together consumed all the bytes. Equal output then
    // shows that the fragments, appended in order, give what saving the whole formulas gives.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(joined.Take(), saved);
}

// The two expectations are separate because the skim is stricter than the reader. Refused with
// `reads` true is a formula that is readable but not in its normalised form; Refused with `reads`
// false is one that the reader rejects too. The rows that are Taken all read.
struct SkimCase {
    const char* what;
    ByteVector (*bytes)(FormulaSkimTest&);
    Verdict verdict;
    // Whether the reader takes the formula.
    bool reads;
};

ByteVector Number(FormulaSkimTest& t) {
    auto formula = t.TextFormula({u"2"});
    return t.Save({formula.get()});
}

ByteVector Equation(FormulaSkimTest& t, std::int32_t type) {
    auto formula = t.Empty();
    t.AddEquation(*formula, type);
    return t.Save({formula.get()});
}

// Nested divisions, each the numerator of the one above.
ByteVector Divisions(FormulaSkimTest& t, std::int32_t levels) {
    // Row 1 is the denominator and gets "2"; row 0 receives the next division. Two levels give 1/2
    // over 2.
    auto formula = t.Empty();
    CFormulaNode* at = formula->GetRoot();
    for (std::int32_t i = 0; i < levels; ++i) {
        auto division = t.Node(*formula, at, NODE_TYPE_DIVISION);
        t.Row(*division, 1).Append(t.Text(*formula, division.get(), u"2"));
        // The raw pointer is taken before the move. Moving the unique_ptr hands over ownership but
        // leaves the node at its address, so `at` stays good while the tree owns it.
        CFormulaNode* next = division.get();
        t.Row(*at).Append(std::move(division));
        at = next;
    }
    // The innermost numerator adds one more level below the divisions, as the root adds one above.
    // So kMaxFormulaDepth - 2 divisions reach the limit exactly.
    t.Row(*at).Append(t.Text(*formula, at, u"1"));
    return t.Raw(*formula);
}

// An equation "2 =" whose results row holds what `fill` puts there.
template <typename Fill>
ByteVector EquationWith(FormulaSkimTest& t, Fill fill) {
    auto formula = t.Empty();
    auto equation = t.Node(*formula, formula->GetRoot(), NODE_TYPE_EQUATION);
    t.Row(*equation).Append(t.Text(*formula, equation.get(), u"2"));
    // `fill` runs while the equation is still held here, before it moves into the root's row. It
    // may leave the results row empty, as one case does.
    fill(*formula, *equation);
    t.Row(*formula->GetRoot()).Append(std::move(equation));
    return t.Raw(*formula);
}

// The first occurrence of `from` replaced by `to`, of the same length.
ByteVector Replaced(ByteVector bytes, const ByteVector& from, const ByteVector& to) {
    const std::size_t at = Find(bytes, from);
    EXPECT_NE(at, std::string::npos);
    // EXPECT_NE does not leave the function, so this check keeps a failed search from writing at
    // npos; the bytes then come back unchanged.
    if (at != std::string::npos)
        std::copy(to.begin(), to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// "2^3": the exponent at `level`, normalised first or not.
ByteVector Power(FormulaSkimTest& t, std::int32_t level, bool normalised) {
    auto formula = t.Empty();
    CFormulaNode* root = formula->GetRoot();
    auto power = t.Node(*formula, root, NODE_TYPE_POWER_TO);
    t.Row(*power).Append(t.Text(*formula, power.get(), u"2"));
    // Calls CreateNode itself because Node always gives level 0. The rows pass level 0 both times:
    // normalised, the power is taken; written raw, the exponent still has the base's size and is
    // refused.
    auto exponent = formula->CreateNode(power.get(), NODE_TYPE_EDIT_STRING, level);
    exponent->SetText(u"3");
    t.Row(*power, 1).Append(std::move(exponent));
    t.Row(*root).Append(std::move(power));
    return normalised ? t.Save({formula.get()}) : t.Raw(*formula);
}

// "(2)" as three elements of the root's row, normalised first or not.
ByteVector Bracketed(FormulaSkimTest& t, bool normalised) {
    auto formula = t.Empty();
    CFormulaNode* root = formula->GetRoot();
    // The braces and the text are siblings in one row. Save pairs the braces before writing and
    // Raw leaves them unpaired, so the same tree gives one document that is taken and one that is
    // refused.
    t.Row(*root).Append(t.Node(*formula, root, NODE_TYPE_OPEN_BRACE));
    t.Row(*root).Append(t.Text(*formula, root, u"2"));
    t.Row(*root).Append(t.Node(*formula, root, NODE_TYPE_CLOSE_BRACE));
    return normalised ? t.Save({formula.get()}) : t.Raw(*formula);
}

// A row's verdict is the skim's on the first formula; the last column is the reader's on the same
// bytes. When adding a shape that normalising would change, build it with Raw, since Save would
// normalise it before the skim sees it.
const SkimCase kCases[] = {
    {"a number", Number, Verdict::Taken, true},
    {"an equation waiting for its real result",
     [](FormulaSkimTest& t) { return Equation(t, RESULT_TYPE_REAL); }, Verdict::Taken, true},
    {"an equation with an integer result showing nothing",
     [](FormulaSkimTest& t) { return Equation(t, RESULT_TYPE_INTEGER); }, Verdict::Taken, true},
    {"an equation waiting for its automatic result",
     [](FormulaSkimTest& t) { return Equation(t, RESULT_TYPE_AUTO); }, Verdict::Taken, true},
    {"a bracket pair as normalising pairs it",
     [](FormulaSkimTest& t) { return Bracketed(t, true); }, Verdict::Taken, true},
    {"a power as normalising leaves it", [](FormulaSkimTest& t) { return Power(t, 0, true); },
     Verdict::Taken, true},
    {"a power's exponent at the base's size", [](FormulaSkimTest& t) { return Power(t, 0, false); },
     Verdict::Refused, true},
    {"a factorial of two elements",
     [](FormulaSkimTest& t) {
         auto formula = t.Empty();
         CFormulaNode* root = formula->GetRoot();
         auto factorial = t.Node(*formula, root, NODE_TYPE_FACTORIAL);
         t.Row(*factorial).Append(t.Text(*formula, factorial.get(), u"2"));
         // The second operand in the factorial's row is what the skim refuses; the reader takes
         // the row as it is.
         t.Row(*factorial).Append(t.Text(*formula, factorial.get(), u"3"));
         t.Row(*root).Append(std::move(factorial));
         return t.Raw(*formula);
     },
     Verdict::Refused, true},
    {"a placeholder with other text",
     [](FormulaSkimTest& t) { return t.Raw(*t.TextFormula({u""})); }, Verdict::Refused, true},
    {"brackets unpaired as written before normalising",
     [](FormulaSkimTest& t) { return Bracketed(t, false); }, Verdict::Refused, true},
    {"divisions as deep as a formula goes",
     [](FormulaSkimTest& t) { return Divisions(t, kMaxFormulaDepth - 2); }, Verdict::Taken, true},
    {"divisions too deep", [](FormulaSkimTest& t) { return Divisions(t, kMaxFormulaDepth); },
     Verdict::Refused, false},
    {"an empty denominator",
     [](FormulaSkimTest& t) {
         auto formula = t.Empty();
         CFormulaNode* root = formula->GetRoot();
         auto division = t.Node(*formula, root, NODE_TYPE_DIVISION);
         // Only row 0 is filled, so the division is written with an empty row 1.
         t.Row(*division).Append(t.Text(*formula, division.get(), u"1"));
         t.Row(*root).Append(std::move(division));
         return t.Raw(*formula);
     },
     Verdict::Refused, true},
    {"an equation beside another element",
     [](FormulaSkimTest& t) {
         auto formula = t.Empty();
         t.AddEquation(*formula, RESULT_TYPE_REAL);
         CFormulaNode* root = formula->GetRoot();
         // AddEquation has already put the equation in the root's row, so the "3" becomes its
         // neighbour there.
         t.Row(*root).Append(t.Text(*formula, root, u"3"));
         return t.Raw(*formula);
     },
     Verdict::Refused, true},
    {"an equation without its results list",
     [](FormulaSkimTest& t) { return EquationWith(t, [](CFormulaTree&, CFormulaNode&) {}); },
     Verdict::Refused, true},
    {"a results row of the wrong kind",
     [](FormulaSkimTest& t) {
         return EquationWith(t, [](CFormulaTree& formula, CFormulaNode& equation) {
             // A text stands where the results list belongs. Unlike the missing list in the case
             // before, this fails in the reader as well.
             FormulaSkimTest::Row(equation, 1)
                 .Append(FormulaSkimTest::Text(formula, &equation, u"4"));
         });
     },
     Verdict::Refused, false},
    {"a result showing a value",
     [](FormulaSkimTest& t) {
         auto formula = t.Empty();
         CNumberTypeFormulaNode* result = t.AddEquation(*formula, RESULT_TYPE_REAL);
         // The result may come without a collection to hold its value, so one is added when the
         // row is empty and GetAt(0) below has a node to return.
         if (t.Row(*result).GetCount() == 0)
             t.Row(*result).Append(t.Node(*formula, result, NODE_TYPE_COLLECTION));
         CFormulaNode& holder = *t.Row(*result).GetAt(0);
         t.Row(holder).Append(t.Text(*formula, &holder, u"5"));
         return t.Raw(*formula);
     },
     Verdict::Refused, true},
    {"a result's unit of a bad number text",
     [](FormulaSkimTest& t) {
         auto formula = t.Empty();
         CNumberTypeFormulaNode* result = t.AddEquation(*formula, RESULT_TYPE_INTEGER);
         result->SetUnit(CoeffMeasure<Integer>{Integer(25), {}});
         // "2x" is as long as "25", so the length and all later fields stay right and the number
         // text alone is bad.
         return Replaced(t.Save({formula.get()}), Bytes().Wide(u"25"), Bytes().Wide(u"2x"));
     },
     Verdict::Refused, false},
    {"a root row count of 2",
     [](FormulaSkimTest& t) {
         // The pattern is a row count of 1, a child count of 1 and the text element's class 20.
         // Including the class ties the match to the root, whose only child is that element.
         return Replaced(Number(t), Bytes().I32(1).I32(1).I16(20), Bytes().I32(2).I32(1).I16(20));
     },
     Verdict::Refused, false},
    {"cut short",
     [](FormulaSkimTest& t) {
         ByteVector bytes = Equation(t, RESULT_TYPE_REAL);
         // Drops the last 9 bytes, so the formula starts well and runs out of input before its
         // end.
         bytes.resize(bytes.size() - 9);
         return bytes;
     },
     Verdict::Refused, false},
    {"trailing bytes after the formula",
     [](FormulaSkimTest& t) {
         ByteVector bytes = Number(t);
         // The skim and ReadFormula each stop at the end of one formula and never look at the
         // added byte. Refusing it is up to the reader of a whole document.
         bytes.push_back(0);
         return bytes;
     },
     Verdict::Taken, true},
};

class FormulaSkimRowsTest : public FormulaSkimTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FormulaSkimRowsTest, TheSkimAndTheReaderAgree) {
    const SkimCase& c = kCases[GetParam()];
    const ByteVector bytes = c.bytes(*this);
    EXPECT_EQ(SkimFirst(bytes), c.verdict) << Hex(bytes);
    fuzz::SkimTally tally = fuzz::CheckSkims(bytes, Factory());
    EXPECT_EQ(tally.contradiction, nullptr) << tally.contradiction;
    // Holds for the broken inputs as well: the tally counts a formula that was tried, whether or
    // not it was taken.
    ASSERT_EQ(tally.formulas, 1);
    // The reader's own verdict on the formula, apart from the document.
    ArchiveInput in(bytes);
    // A fresh input, moved past the framing as in SkimFirst, so that the reader starts at the same
    // byte as the skim did.
    in.Narrow();
    in.Narrow();
    in.I32();
    bool reads = true;
    try {
        // The new formula is a temporary that lives until the call ends, which is enough because
        // only success or failure is wanted.
        ReadFormula(in, *NewFormula());
    } catch (const ArchiveError&) {
        reads = false;
    }
    EXPECT_EQ(reads, c.reads);
}

INSTANTIATE_TEST_SUITE_P(Formula, FormulaSkimRowsTest, Rows(kCases),
                         RowNames(kCases, [](const SkimCase& c) { return std::string(c.what); }));

}  // namespace
}  // namespace tq::test
