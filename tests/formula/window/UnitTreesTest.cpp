/*
 * Unit trees are built here from measures and single factors, then compared with an expected text
 * dump of their nodes. Rows of a table pick the cases by index, and the fixture supplies the host
 * that the trees are built on. One suite covers whole measures, with powers above and below the
 * bar, another a lone factor built under the body of an empty measure's tree. The last gives the
 * tree a font face and checks the em and the width of the resulting fraction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/tree/EditFixture.h"
#include "formula/window/UnitTrees.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// A measure of the units and their powers.
CompoundNumberMeasure Measure(const std::vector<std::pair<std::u16string, int>>& units) {
    CompoundNumberMeasure measure;
    for (const auto& [name, power] : units)
        measure.InsertSorted(name, power);
    return measure;
}

class UnitTreesTest : public test::EditFixture {
protected:
    // One char is made from each UTF-16 unit, which keeps the text only while it is ASCII, as the
    // expected dumps are. Other characters would be cut, and two different strings could then
    // compare equal.
    static std::string Narrow(const std::u16string& text) {
        return std::string(text.begin(), text.end());
    }
};

struct MeasureCase {
    const char* what;
    CompoundNumberMeasure measure;
    // Applies to the whole measure, on top of the power that each unit has of its own.
    std::int32_t power;
    std::u16string tree;
};
// A negative unit power moves below the bar and loses its sign there, so s^-2 becomes pow{s|2} in
// the second row of the fraction.
const MeasureCase kMeasureCases[] = {
    {"m s^-2: m over s squared", Measure({{u"m", 1}, {u"s", -2}}), 1, u"coll{frac{m|pow{s|2}}}"},
    {"s^-1: 1 over s", Measure({{u"s", -1}}), 1, u"coll{frac{1|s}}"},
    {"m s squared: in brackets", Measure({{u"m", 1}, {u"s", 1}}), 2, u"pow{coll{([m s )]}|2}"},
    {"m squared: no brackets", Measure({{u"m", 1}}), 2, u"pow{coll{m}|2}"},
    {"kg^2 m over s, cubed", Measure({{u"kg", 2}, {u"m", 1}, {u"s", -1}}), 3,
     u"pow{coll{([frac{pow{kg|2} m|s} )]}|3}"},
    {"nothing: an empty collection", CompoundNumberMeasure(), 1, u"coll{}"},
};

class MeasureTreesTest : public UnitTreesTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MeasureTreesTest, ProductsOfUnitsAboveAndBelowTheBar) {
    const MeasureCase& c = kMeasureCases[GetParam()];
    SCOPED_TRACE(c.what);
    const std::unique_ptr<CFormulaTree> tree =
        BuildMeasureTree(host_, c.measure, 0, c.power, std::nullopt);
    EXPECT_EQ(tree->GetKey(), 0);
    EXPECT_EQ(Narrow(Dump(*tree->GetRoot())), Narrow(c.tree));
}

INSTANTIATE_TEST_SUITE_P(Measures, MeasureTreesTest, test::Rows(kMeasureCases),
                         test::RowNames(kMeasureCases,
                                        [](const MeasureCase& c) { return std::string(c.what); }));

struct FactorCase {
    NumberMeasure factor;
    // This is a view and owns no text. The rows point it at string literals, which outlive the
    // test; a temporary string would leave it dangling.
    std::optional<std::u16string_view> subscript;
    std::u16string node;
};
// Without a bar to go under, the power -2 stays in the exponent with its minus. A subscript
// belongs to the base, so m with 0 and power 3 nests sub inside pow.
const FactorCase kFactorCases[] = {
    {{u"s", -2}, std::nullopt, u"pow{s|- 2}"},
    {{u"s", 1}, std::nullopt, u"s"},
    {{u"m", 3}, u"0", u"pow{sub{m|0}|3}"},
};

class FactorNodesTest : public UnitTreesTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FactorNodesTest, AFactorDrawnAloneKeepsOneMinusAndItsSubscript) {
    const FactorCase& c = kFactorCases[GetParam()];
    const std::unique_ptr<CFormulaTree> tree =
        BuildMeasureTree(host_, CompoundNumberMeasure(), 1, 1, std::nullopt);
    // Even an empty measure gives the root a collection as its first node, and that serves as the
    // parent here.
    CFormulaNode& body = *tree->GetRoot()->GetRows().GetAt(0)->GetAt(0);
    // The node is not put into the tree's rows, and being declared after the tree it is destroyed
    // before it.
    std::unique_ptr<CFormulaNode> node = BuildUnitFactorNode(*tree, c.factor, body, c.subscript);
    EXPECT_EQ(Narrow(Dump(*node)), Narrow(c.node));
    EXPECT_EQ(node->GetSizeLevel(), 1);
}

INSTANTIATE_TEST_SUITE_P(Factors, FactorNodesTest, test::Rows(kFactorCases),
                         test::RowNames(kFactorCases, [](const FactorCase& c) { return c.node; }));

struct FaceCase {
    const char* what;
    std::optional<NodeFontStore::Face> face;
    std::int32_t points;
};
// Sizes on both sides of the 12 points expected without a face make a tree that ignores its face
// fail both other rows.
const FaceCase kFaceCases[] = {
    {"the window's", std::nullopt, 12},
    {"a list's at 9 points", NodeFontStore::Face{u"Sans", 9, 1}, 9},
    {"a list's at 24 points", NodeFontStore::Face{u"Sans", 24, 1}, 24},
};

class UnitTreeFacesTest : public UnitTreesTest,
                          public ::testing::WithParamInterface<std::size_t> {};

// A list of the interface draws its units in its own font: their gaps count
// in that font's em, those of the window's units in the formula font's.
TEST_P(UnitTreeFacesTest, AUnitTreeInAFaceTakesItsGapsFromTheFace) {
    const FaceCase& c = kFaceCases[GetParam()];
    const CompoundNumberMeasure perSecond = Measure({{u"m", 1}, {u"s", -1}});
    SCOPED_TRACE(c.what);
    const std::unique_ptr<CFormulaTree> tree =
        BuildMeasureTree(host_, perSecond, 1, 1, std::nullopt, c.face);
    // From the root the path goes to the collection, then to the fraction that m s^-1 produces.
    const CFormulaNode& body = *tree->GetRoot()->GetRows().GetAt(0)->GetAt(0);
    const CFormulaNode& fraction = *body.GetRows().GetAt(0)->GetAt(0);
    ASSERT_EQ(fraction.GetType(), NODE_TYPE_DIVISION);
    EXPECT_EQ(fraction.GetEm().Points(), c.points);
    // The bar reaches past "m" and "s" by the overhang on each side.
    const LayoutUnit overhang = FormulaEm::OfPoints(c.points).Of(LayoutGap::FractionOverhang);
    EXPECT_EQ(fraction.GetOwnRect().Width(), std::max(fraction.GetRows().GetAt(0)->GetWidth(),
                                                      fraction.GetRows().GetAt(1)->GetWidth()) +
                                                 overhang * 2);
}

INSTANTIATE_TEST_SUITE_P(Faces, UnitTreeFacesTest, test::Rows(kFaceCases),
                         test::RowNames(kFaceCases,
                                        [](const FaceCase& c) { return std::string(c.what); }));

}  // namespace
}  // namespace tq
