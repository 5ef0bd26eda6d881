// A formula in twice the font: the fixed metrics measure every text twice as
// large, so with the gaps counted in the em every box of the real layout is
// twice as large too; a gap left in pixels would stay behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "StructureFixture.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

// A structure of the type from its arguments; without a type, the main row
// from the one description.
struct ScalingCase {
    const char* name;
    FormulaNodeType type;
    std::vector<std::u16string_view> arguments;
};

const ScalingCase kScalingCases[] = {
    {"fraction", NODE_TYPE_DIVISION, {u"a b", u"c"}},
    {"square root", NODE_TYPE_SQUARE_ROOT, {u"x + 1"}},
    {"nth root", NODE_TYPE_NTH_ROOT, {u"3", u"x"}},
    {"power", NODE_TYPE_POWER_TO, {u"x", u"2"}},
    {"subscript", NODE_TYPE_SUBSCRIPT, {u"a", u"i j"}},
    {"system", NODE_TYPE_UNIFICATION, {u"x y z"}},
    {"integral", NODE_TYPE_INTEGRAL, {u"0", u"1", u"x", u"x"}},
    {"sum", NODE_TYPE_SUM, {u"i", u"1", u"n", u"i"}},
    {"factorial", NODE_TYPE_FACTORIAL, {u"n + 1"}},
    {"brackets", NODE_TYPE_NONE, {u"2 * ( a + b ) + ( )"}},
};

class GapScalingTest : public StructureFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
    ~GapScalingTest() override { SetSizes(12, 10, 8); }

    void SetSizes(std::int32_t size, std::int32_t subSize, std::int32_t subSubSize) {
        CSettings& settings = *host_.settings;
        settings.Format.Size = size;
        settings.Format.SubSize = subSize;
        settings.Format.SubSubSize = subSubSize;
    }
    void Restyle() {
        tree_->ApplyStyle();
        Relayout();
    }

    struct Layout {
        std::map<std::int32_t, LayoutBox> own;
        std::map<std::int32_t, LayoutBox> subtree;
        std::map<std::int32_t, LayoutUnit> baseline;
    };
    Layout Taken() const {
        Layout layout;
        Take(*Root(), layout);
        return layout;
    }
    static void Take(const CFormulaNode& node, Layout& layout) {
        layout.own[node.GetNodeId()] = node.GetOwnRect();
        layout.subtree[node.GetNodeId()] = node.GetSubtreeRect();
        layout.baseline[node.GetNodeId()] = node.GetBaseline();
        for (const auto& row : node.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                Take(*row->GetAt(i), layout);
    }
};

// Within 1/8 pixel: the layout's own divisions round each length once.
constexpr std::int64_t kRounding = LayoutUnit::kPerPixel / 8;

void ExpectTwice(LayoutUnit twice, LayoutUnit once, const std::string& what) {
    EXPECT_LE(std::abs(twice.Raw() - 2 * once.Raw()), kRounding)
        << what << ": " << twice.ToPixels() << " at twice the size, " << once.ToPixels()
        << " at the default";
}

void ExpectTwice(const LayoutBox& twice, const LayoutBox& once, const std::string& what) {
    ExpectTwice(twice.left, once.left, what + " left");
    ExpectTwice(twice.top, once.top, what + " top");
    ExpectTwice(twice.right, once.right, what + " right");
    ExpectTwice(twice.bottom, once.bottom, what + " bottom");
}

TEST_P(GapScalingTest, EveryBoxIsTwiceAsLargeInTwiceTheFont) {
    const ScalingCase& c = kScalingCases[GetParam()];
    if (c.type == NODE_TYPE_NONE) {
        Build(c.arguments.front());
    } else {
        MainRow().DeleteAll();
        AddWithArguments(MainRow(), c.type, c.arguments);
        Relayout();
    }
    const Layout once = Taken();
    ASSERT_GE(once.own.size(), 3u);

    SetSizes(24, 20, 16);
    Restyle();
    const Layout twice = Taken();
    ASSERT_EQ(twice.own.size(), once.own.size());
    for (const auto& [id, box] : once.own) {
        const std::string node = "node " + std::to_string(id);
        ExpectTwice(twice.own.at(id), box, node + " own");
        ExpectTwice(twice.subtree.at(id), once.subtree.at(id), node + " subtree");
        ExpectTwice(twice.baseline.at(id), once.baseline.at(id), node + " baseline");
    }

    SetSizes(12, 10, 8);
    Restyle();
    EXPECT_EQ(Taken().own, once.own) << "back at the default size, back in place";
}

INSTANTIATE_TEST_SUITE_P(Kinds, GapScalingTest, Rows(kScalingCases),
                         RowNames(kScalingCases,
                                  [](const ScalingCase& c) { return std::string(c.name); }));

class GapLevelTest : public StructureFixture {};

// The gaps follow the main size alone: a node of a smaller level, whose own
// size stays, takes the new em as the formula is restyled.
TEST_F(GapLevelTest, TheGapsOfEveryLevelFollowTheMainSize) {
    Build(u"a");
    CFormulaNode* script = AddWithArguments(MainRow(), NODE_TYPE_POWER_TO, {u"x", u"2"});
    Relayout();
    const CFormulaNode& exponent = *script->GetRows().GetAt(1)->GetAt(0);
    ASSERT_EQ(exponent.GetSizeLevel(), 1);
    EXPECT_EQ(exponent.Gap(LayoutGap::Element), Px(3));

    CSettings& settings = *host_.settings;
    settings.Format.Size = 24;
    tree_->ApplyStyle();
    EXPECT_EQ(exponent.GetFont().pointSize, 10) << "its own size stays";
    EXPECT_EQ(exponent.Gap(LayoutGap::Element), Px(6));
    EXPECT_EQ(MainRow().GetElementGap(), Px(6));
    settings.Format.Size = 12;
    tree_->ApplyStyle();
    EXPECT_EQ(exponent.Gap(LayoutGap::Element), Px(3));
}

}  // namespace
}  // namespace tq::test
