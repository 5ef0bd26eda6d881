#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/tree/EditFixture.h"
#include "formula/window/UnitTrees.h"

namespace tq {
namespace {

class UnitTreesTest : public test::EditFixture {
protected:
    static CompoundNumberMeasure Measure(const std::vector<std::pair<std::u16string, int>>& units) {
        CompoundNumberMeasure measure;
        for (const auto& [name, power] : units)
            measure.InsertSorted(name, power);
        return measure;
    }
    static std::string Narrow(const std::u16string& text) {
        return std::string(text.begin(), text.end());
    }
};

TEST_F(UnitTreesTest, ProductsOfUnitsAboveAndBelowTheBar) {
    struct Case {
        const char* what;
        CompoundNumberMeasure measure;
        std::int32_t power;
        std::u16string tree;
    } cases[] = {
        {"m s^-2: m over s squared", Measure({{u"m", 1}, {u"s", -2}}), 1,
         u"coll{frac{m|pow{s|2}}}"},
        {"s^-1: 1 over s", Measure({{u"s", -1}}), 1, u"coll{frac{1|s}}"},
        {"m s squared: in brackets", Measure({{u"m", 1}, {u"s", 1}}), 2, u"pow{coll{([m s )]}|2}"},
        {"m squared: no brackets", Measure({{u"m", 1}}), 2, u"pow{coll{m}|2}"},
        {"kg^2 m over s, cubed", Measure({{u"kg", 2}, {u"m", 1}, {u"s", -1}}), 3,
         u"pow{coll{([frac{pow{kg|2} m|s} )]}|3}"},
        {"nothing: an empty collection", CompoundNumberMeasure(), 1, u"coll{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CFormulaTree> tree =
            BuildMeasureTree(host_, c.measure, 0, c.power, std::nullopt);
        EXPECT_EQ(tree->GetKey(), 0);
        EXPECT_EQ(Narrow(Dump(*tree->GetRoot())), Narrow(c.tree));
    }
}

TEST_F(UnitTreesTest, AFactorDrawnAloneKeepsOneMinusAndItsSubscript) {
    const std::unique_ptr<CFormulaTree> tree =
        BuildMeasureTree(host_, CompoundNumberMeasure(), 1, 1, std::nullopt);
    CFormulaNode& body = *tree->GetRoot()->GetRows().GetAt(0)->GetAt(0);
    struct Case {
        NumberMeasure factor;
        std::optional<std::u16string_view> subscript;
        std::u16string node;
    } cases[] = {
        {{u"s", -2}, std::nullopt, u"pow{s|- 2}"},
        {{u"s", 1}, std::nullopt, u"s"},
        {{u"m", 3}, u"0", u"pow{sub{m|0}|3}"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFormulaNode> node =
            BuildUnitFactorNode(*tree, c.factor, body, c.subscript);
        EXPECT_EQ(Narrow(Dump(*node)), Narrow(c.node));
        EXPECT_EQ(node->GetSizeLevel(), 1);
    }
}

// A list of the interface draws its units in its own font: their gaps count
// in that font's em, those of the window's units in the formula font's.
TEST_F(UnitTreesTest, AUnitTreeInAFaceTakesItsGapsFromTheFace) {
    const CompoundNumberMeasure perSecond = Measure({{u"m", 1}, {u"s", -1}});
    struct Case {
        const char* what;
        std::optional<NodeFontStore::Face> face;
        std::int32_t points;
    } cases[] = {
        {"the window's", std::nullopt, 12},
        {"a list's at 9 points", NodeFontStore::Face{u"Sans", 9, 1}, 9},
        {"a list's at 24 points", NodeFontStore::Face{u"Sans", 24, 1}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CFormulaTree> tree =
            BuildMeasureTree(host_, perSecond, 1, 1, std::nullopt, c.face);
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
}

}  // namespace
}  // namespace tq
