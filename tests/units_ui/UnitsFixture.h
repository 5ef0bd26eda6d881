#pragma once
// A formula window's state with an engine whose units include a category
// "C" of the tests' own (km, h, and kn defined through them), results of
// equations calculated by the worker, and the expected values of Debian's
// `units` as numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/UnitFormSource.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/ResultMenuFixture.h"
#include "numbers/Real.h"
#include "units/PoweredForms.h"

namespace tq::test {

#include "units_ui/UnitsExpected.inc"

inline double Decimal(const char* text) {
    return std::stod(text);
}

// The number a Real's decimal text gives.
inline double Decimal(const Real& x) {
    const std::u16string text = x.ToText();
    return std::stod(std::string(text.begin(), text.end()));
}

// Within the relative tolerance: the digits the listing asked for.
inline ::testing::AssertionResult Near(double value, const char* expected,
                                       double tolerance = 1e-10) {
    const double e = Decimal(expected);
    if (std::abs(value - e) <= tolerance * std::abs(e))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " is not " << expected;
}

// The number a display shows first (digits up to the first blank) is the
// reference rounded to the digits shown.
inline ::testing::AssertionResult ShowsRounded(const std::u16string& shown, const char* reference) {
    const std::u16string number = shown.substr(0, shown.find(u' '));
    const std::string text(number.begin(), number.end());
    const std::size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : int(text.size() - point - 1);
    const double value = std::stod(text);
    if (decimals > 0 && std::abs(value - Decimal(reference)) <= 0.5 * std::pow(10.0, -decimals))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text << " is not " << reference << " rounded";
}

inline CompoundNumberMeasure Measure(
    std::initializer_list<std::pair<const char16_t*, std::int32_t>> units) {
    CompoundNumberMeasure m;
    for (const auto& [name, power] : units)
        m.InsertSorted(name, power);
    return m;
}

// "(2 km)(1 kn)": each form's power and its stored measure's units.
template <typename Number>
std::string Describe(const std::vector<PoweredForm<Number>>& forms) {
    std::string text;
    for (const PoweredForm<Number>& p : forms) {
        text += '(' + std::to_string(p.power);
        for (const NumberMeasure& u : p.form.measure) {
            text += ' ' + std::string(u.name.begin(), u.name.end());
            if (u.power != 1)
                text += '^' + std::to_string(u.power);
        }
        text += ')';
    }
    return text;
}

// Each node's font of the tree, with the node's size level.
inline void CollectFonts(CFormulaNode& node,
                         std::vector<std::pair<std::int32_t, gfx::Font>>& fonts) {
    fonts.emplace_back(node.GetSizeLevel(), node.GetGfxFont());
    for (std::int32_t r = 0; r < node.GetRows().GetCount(); ++r)
        for (std::int32_t i = 0; i < node.GetRows().GetAt(r)->GetCount(); ++i)
            CollectFonts(*node.GetRows().GetAt(r)->GetAt(i), fonts);
}
inline std::vector<std::pair<std::int32_t, gfx::Font>> TreeFonts(CFormulaTree& tree) {
    std::vector<std::pair<std::int32_t, gfx::Font>> fonts;
    if (CFormulaNode* root = tree.GetRoot())
        CollectFonts(*root, fonts);
    return fonts;
}

class UnitsFixture : public ResultMenuFixture {
protected:
    UnitsFixture() {
        DefineUnit(u"km(km, C)", u"1000 m");
        DefineUnit(u"h(h, C)", u"3600 s");
        DefineUnit(u"kn(kn, C)", u"1852 m / h");
        window_.GetEngine().RecomputeBuiltinUnits();
        // An evaluation values the units at its precision.
        WaitAndShow(
            AddEquation(u"1 * km", {RESULT_TYPE_REAL, RESULT_TYPE_RATIONAL, RESULT_TYPE_COMPLEX}));
    }
    // A document formula's first result once stored and shown.
    CNumberTypeFormulaNode& Calculated(std::u16string_view left, std::int32_t type) {
        CFormulaTree& tree = AddEquation(left, {type});
        WaitAndShow(tree);
        return *ResultOf(tree);
    }
};

// A source whose forms come only by category, as a test's own subclass lists
// them: it has no factors, units or values of its own.
class FormsByCategoryOnly : public UnitFormSource<Real> {
public:
    void GetMeasureFactor(std::int32_t, std::int32_t, const CompoundNumberMeasure&,
                          const std::u16string&, CoeffMeasure<Real>&) override {}
    void ListAllForms(std::int32_t, std::int32_t, const CompoundNumberMeasure&,
                      const std::u16string&, std::vector<CoeffMeasure<Real>>&) override {}
    void EnsureForms(std::int32_t, std::int32_t, const CompoundNumberMeasure&,
                     const std::u16string&, std::vector<CoeffMeasure<Real>>&) override {}
    bool IsBuiltinUnit(std::u16string_view) override { return false; }
    Definition FindUnitValue(std::int32_t, std::int32_t, const std::u16string&, std::u16string_view,
                             Real&) override {
        return Definition::kNone;
    }
};

}  // namespace tq::test
