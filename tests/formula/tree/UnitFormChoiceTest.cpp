/*
 * Checks how ChooseUnitForm picks the coefficient and units a result is shown in. A fake source
 * answers the lookups from tables that a test fills in, so a choice rests on those tables, the
 * query and the display state. The fixture's Choose gives a size its measure, runs the choice and
 * divides the size by the chosen coefficient to get the number shown. The state lives as long as
 * the fixture, so a second Choose in one test sees what the first one left there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formula/nodes/results/ResultDisplay.h"
#include "formula/nodes/results/UnitFormChoice.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "numbers/Precision.h"
#include "numbers/Rational.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Entries go in through InsertSorted, not by appending, because the measures made here serve as
// map keys and are compared as whole values.
CompoundNumberMeasure Units(std::initializer_list<std::pair<const char16_t*, std::int32_t>> list) {
    CompoundNumberMeasure m;
    for (const auto& [name, power] : list)
        m.InsertSorted(name, power);
    return m;
}

// Forms and units of a test's own, by category and measure.
template <typename Number>
class FakeSource final : public UnitFormSource<Number> {
public:
    using Form = CoeffMeasure<Number>;
    using D = typename UnitFormSource<Number>::Definition;

    // Hands back the test's `factor` with the asked units put in. The coefficient keeps whatever
    // measure the test gave it, and that is what a test varies to make a display unit fit the
    // value or not.
    void GetMeasureFactor(std::int32_t, std::int32_t, const CompoundNumberMeasure& units,
                          const std::u16string&, Form& out) override {
        ++lookups;
        out = factor;
        out.measure = units;
    }
    // Notes the category before a possible throw, so `listed` also holds a lookup that failed.
    void ListAllForms(std::int32_t, std::int32_t, const CompoundNumberMeasure& measure,
                      const std::u16string& category, std::vector<Form>& out) override {
        ++lookups;
        listed.push_back(category);
        if (failure)
            throw MathException(failure);
        Append(all, measure, category, out);
    }
    // Reads `cached` instead of `all` and leaves `listed` alone. A form stored in just one of the
    // tables therefore shows which lookup found it.
    void EnsureForms(std::int32_t, std::int32_t, const CompoundNumberMeasure& measure,
                     const std::u16string& category, std::vector<Form>& out) override {
        ++lookups;
        Append(cached, measure, category, out);
    }
    bool IsBuiltinUnit(std::u16string_view name) override {
        return builtins.count(std::u16string(name)) != 0;
    }
    // Not asked by a result's display.
    std::vector<std::u16string> ListUnitCategories() override { return {}; }
    std::int32_t CollectUnitFormsByCategory(std::int32_t, std::int32_t,
                                            const CompoundNumberMeasure&,
                                            const std::vector<std::u16string>&,
                                            typename UnitFormSource<Number>::CategoryForms&,
                                            const CompoundNumberMeasure&, std::int32_t) override {
        return 0;
    }
    // An unknown name returns kNone and leaves `value` untouched. `lookups` isn't raised here.
    D FindUnitValue(std::int32_t, std::int32_t, const std::u16string&, std::u16string_view name,
                    Number& value) override {
        const auto found = values.find(std::u16string(name));
        if (found == values.end())
            return D::kNone;
        value = found->second;
        return D::kValued;
    }

    using Table = std::map<std::pair<std::u16string, CompoundNumberMeasure>, std::vector<Form>>;
    // Both tables are keyed by category and measure together, so a form stored under another
    // category or another power of the unit isn't found.
    Table all;
    Table cached;
    std::set<std::u16string> builtins;
    std::map<std::u16string, Number> values;
    Form factor;
    std::int32_t failure = 0;
    std::int32_t lookups = 0;
    std::vector<std::u16string> listed;

private:
    // Adds behind what `out` already holds, so the results of several lookups can gather in one
    // vector. A key that isn't in the table adds nothing.
    static void Append(const Table& table, const CompoundNumberMeasure& measure,
                       const std::u16string& category, std::vector<Form>& out) {
        const auto found = table.find({category, measure});
        if (found != table.end())
            out.insert(out.end(), found->second.begin(), found->second.end());
    }
};

constexpr std::int32_t kDigits = 18;

Real R(const char* text) {
    Real x(DigitsToBits(kDigits));
    mpfr_set_str(x.Mpfr(), text, 10, MPFR_RNDN);
    return x;
}

// Equal to 15 digits.
bool Near(const Real& x, const char* expected) {
    // The bound is relative: for an expected 50 the difference may be up to 5e-14. An expected 0
    // would allow no difference at all.
    const double e = std::stod(expected);
    return std::abs(mpfr_get_d(x.Mpfr(), MPFR_RNDN) - e) <= 1e-15 * std::abs(e);
}

class UnitFormChoiceTest : public ::testing::Test {
protected:
    // Both categories have the same name here, so a test of the switch between them has to bring
    // in another one, as the Astro test does through state_.unitText.
    UnitFormChoiceTest() {
        query_.digits = kDigits;
        query_.position = 4;
        query_.resultCategory = u"Default";
        query_.builtinCategory = u"Default";
    }
    // One form: the coefficient read from text, the units.
    static CoeffMeasure<Real> Form(const char* coefficient, const CompoundNumberMeasure& m) {
        return {R(coefficient), m};
    }
    void List(const CompoundNumberMeasure& m, std::vector<CoeffMeasure<Real>> forms,
              const std::u16string& category = u"Default") {
        source_.all[{category, m}] = std::move(forms);
    }
    // The measure the value of that size in `m` is shown in, and the number
    // shown; empty when nothing was chosen.
    std::pair<CompoundNumberMeasure, Real> Choose(const char* size,
                                                  const CompoundNumberMeasure& m) {
        CoeffMeasure<Real> chosen;
        Real value = R(size);
        value.SetMeasure(m);
        ChooseUnitForm(source_, state_, query_, m, value, chosen);
        if (chosen.measure.IsEmpty())
            return {};
        // Both measures are dropped before dividing, which leaves a bare number: 0.005 over the
        // 0.01 of cm gives 0.5.
        return {chosen.measure, value.WithoutMeasure() / chosen.coefficient.WithoutMeasure()};
    }

    FakeSource<Real> source_;
    ResultDisplayState state_;
    UnitFormQuery query_;
};

const CompoundNumberMeasure kMetre = Units({{u"m", 1}});
const CompoundNumberMeasure kCm = Units({{u"cm", 1}});
const CompoundNumberMeasure kKm = Units({{u"km", 1}});

// The size of the value picks the coefficient: below the smallest, the
// smallest; far above every one, the largest.
struct SizeCase {
    const char* size;
    CompoundNumberMeasure units;
    const char* shown;
};
// In the middle rows a size goes to the largest coefficient that isn't above it: 500 stays in m
// because it is below 1000, while 5000 / 1000 gives 5 km. The first and last rows test the ends,
// where 0.005 still shows in cm and 1e6 in km.
const SizeCase kSizeCases[] = {
    {"0.005", kCm, "0.5"},  {"0.5", kCm, "50"}, {"2", kMetre, "2"},   {"50", kMetre, "50"},
    {"500", kMetre, "500"}, {"5000", kKm, "5"}, {"1e6", kKm, "1000"},
};

class CoefficientChoiceTest : public UnitFormChoiceTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CoefficientChoiceTest, TheSizeOfTheValuePicksTheCoefficient) {
    source_.builtins = {u"cm", u"m", u"km"};
    // The list isn't in order of coefficient, so the rows also show that the choice doesn't rely
    // on the source to sort its forms.
    List(kMetre, {Form("1000", kKm), Form("0.01", kCm), Form("1", kMetre)});
    const SizeCase& c = kSizeCases[GetParam()];
    const auto [units, shown] = Choose(c.size, kMetre);
    EXPECT_EQ(units, c.units) << c.size;
    EXPECT_TRUE(Near(shown, c.shown)) << c.size;
}

INSTANTIATE_TEST_SUITE_P(Size, CoefficientChoiceTest, test::Rows(kSizeCases),
                         test::RowNames(kSizeCases,
                                        [](const SizeCase& c) { return std::string(c.size); }));

// The 7 put in beforehand must survive: for an empty measure the choice neither writes to `chosen`
// nor asks the source.
TEST_F(UnitFormChoiceTest, APlainValueLooksNothingUp) {
    CoeffMeasure<Real> chosen;
    chosen.coefficient = R("7");
    ChooseUnitForm(source_, state_, query_, CompoundNumberMeasure(), R("3"), chosen);
    EXPECT_EQ(source_.lookups, 0);
    EXPECT_TRUE(chosen.coefficient == R("7"));
    EXPECT_TRUE(chosen.measure.IsEmpty());
}

TEST_F(UnitFormChoiceTest, AFittingDisplayUnitWinsOverSimplerForms) {
    const CompoundNumberMeasure speed = Units({{u"m", 1}, {u"s", -1}});
    const CompoundNumberMeasure kmh = Units({{u"km", 1}, {u"h", -1}});
    List(speed, {Form("1", speed)});
    // The stored unit km/h fits because the factor's coefficient carries the measure m/s, the same
    // as the value's. The coefficient is the m/s in one km/h.
    state_.realUnit.measure = kmh;
    source_.factor.coefficient = R("0.27777777777777777777");
    source_.factor.coefficient.SetMeasure(speed);
    const auto [units, shown] = Choose("20", speed);
    EXPECT_EQ(units, kmh);
    EXPECT_EQ(state_.unitType, RESULT_TYPE_REAL);
    EXPECT_EQ(state_.realUnit.measure, kmh);

    // No longer fitting (its units now make another quantity): the listed
    // form, and the stored unit stays for later.
    source_.factor.coefficient.SetMeasure(kMetre);
    // Reset so that the check below can tell an untouched field from one written again.
    state_.unitType = 0;
    EXPECT_EQ(Choose("20", speed).first, speed);
    EXPECT_EQ(state_.unitType, 0);
    EXPECT_EQ(state_.realUnit.measure, kmh);
}

TEST_F(UnitFormChoiceTest, ACategoryWithoutFormsSwitchesToTheBuiltinCategory) {
    state_.unitText = u"Astro";
    // The form is in `cached` alone and under Default, so neither a search under Astro nor
    // ListAllForms can find it. It takes both the switch of category and a call to EnsureForms.
    source_.cached[{u"Default", kMetre}] = {Form("1", kMetre)};
    EXPECT_EQ(Choose("3", kMetre).first, kMetre);
    EXPECT_EQ(state_.unitText, u"Default");
    // Later choices start from the built-in category.
    source_.listed.clear();
    // Now ListAllForms has a form to give. The single entry in `listed` shows that the choice went
    // straight to Default and didn't try Astro again.
    List(kMetre, {Form("1", kMetre)});
    EXPECT_EQ(Choose("3", kMetre).first, kMetre);
    EXPECT_EQ(source_.listed, std::vector<std::u16string>{u"Default"});
    // Nowhere any form: nothing chosen.
    EXPECT_TRUE(Choose("3", Units({{u"cd", 1}})).first.IsEmpty());
}

TEST_F(UnitFormChoiceTest, SharedPowersAddTheSquaredFormsOfTheRoot) {
    // The value is in m², so the forms of its root m are squared before they compete: 1000 for km
    // becomes 1e6 for km², and 3e6 / 1e6 shows 3. The 1001 form also makes km²; had it been kept,
    // 3e6 / 1002001 would show about 2.994 and fail the check.
    const CompoundNumberMeasure area = Units({{u"m", 2}});
    source_.builtins = {u"m", u"km"};
    List(area, {Form("1", area)});
    // Of equal measures the one sorted first (the smaller coefficient) stays.
    source_.cached[{u"Default", kMetre}] = {Form("1000", kKm), Form("1", kMetre),
                                            Form("1001", kKm)};
    const auto [units, shown] = Choose("3e6", area);
    EXPECT_EQ(units, Units({{u"km", 2}}));
    EXPECT_TRUE(Near(shown, "3"));
}

// Steps 5 to 8: fewest units, smallest powers (one more survives), positive
// before negative, the user's divisor. Forms that go have the smallest
// coefficients, so that a tiny value would show in them if they stayed.
const CompoundNumberMeasure kOne = Units({{u"u", 1}});
const CompoundNumberMeasure kTwo = Units({{u"u", 1}, {u"v", 1}});
const CompoundNumberMeasure kSquare = Units({{u"w", 2}});
const CompoundNumberMeasure kCube = Units({{u"x", 3}});
const CompoundNumberMeasure kInverse = Units({{u"y", -1}});
const CompoundNumberMeasure kPerHour = Units({{u"km", 1}, {u"h", -1}});
const CompoundNumberMeasure kPerSecond = Units({{u"m", 1}, {u"s", -1}});
const CompoundNumberMeasure kPerMinute = Units({{u"km", 1}, {u"min", -1}});
// A form's coefficient and units.
struct FormText {
    const char* coefficient;
    CompoundNumberMeasure measure;
};
struct SimplestCase {
    std::vector<FormText> forms;
    CompoundNumberMeasure divisor;
    CompoundNumberMeasure shown;
};
// In the second row the cube goes although its coefficient is the smallest, and the square's 2
// then beats the plain unit's 3, which shows that a square survives beside a first power. In the
// fourth row the 1 of m/s would win by size, but the divisor h leaves km/h as the one candidate.
const SimplestCase kSimplestCases[] = {
    {{{"1", kTwo}, {"2", kOne}}, {}, kOne},
    {{{"1", kCube}, {"2", kSquare}, {"3", kOne}}, {}, kSquare},
    {{{"1", kInverse}, {"2", kOne}}, {}, kOne},
    {{{"1", kPerSecond}, {"2", kPerHour}, {"3", kPerMinute}}, Units({{u"h", 1}}), kPerHour},
    // No form divides by the user's divisor: it plays no part.
    {{{"1", kPerSecond}, {"2", kPerMinute}}, Units({{u"d", 1}}), kPerSecond},
};

class SimplestFormTest : public UnitFormChoiceTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SimplestFormTest, TheSimplestFormsSurvive) {
    // The listed units need not convert to `a`: the fake returns whatever is stored under the key,
    // so the rows can use made-up units.
    const CompoundNumberMeasure m = Units({{u"a", 1}});
    const SimplestCase& c = kSimplestCases[GetParam()];
    std::vector<CoeffMeasure<Real>> forms;
    for (const FormText& form : c.forms)
        forms.push_back(Form(form.coefficient, form.measure));
    List(m, forms);
    query_.divisorUnits = c.divisor;
    EXPECT_EQ(Choose("1e-9", m).first, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Forms, SimplestFormTest, test::Rows(kSimplestCases),
                         test::RowNames(kSimplestCases, [](const SimplestCase& c) {
                             return std::to_string(c.forms.size()) + " forms";
                         }));

// The value lies below both forms and both units are built in, so neither size nor origin
// separates them and the listed order decides.
TEST_F(UnitFormChoiceTest, EqualCoefficientsKeepTheirOrder) {
    const CompoundNumberMeasure first = Units({{u"p", 1}});
    const CompoundNumberMeasure second = Units({{u"q", 1}});
    source_.builtins = {u"p", u"q"};
    List(kMetre, {Form("1", first), Form("1", second)});
    EXPECT_EQ(Choose("0.5", kMetre).first, first);
}

TEST_F(UnitFormChoiceTest, AUserUnitThatFitsTheSizeIsShortlisted) {
    // Built-in m only; the user's league (4828 m) fits 10 km far better
    // than any built-in form, which all lie far below.
    const CompoundNumberMeasure league = Units({{u"league", 1}});
    // Being left out of `builtins` is what makes league a user unit here. 0.5 lies below both
    // coefficients and takes the smaller one, m, while 9656 / 4828 shows 2 leagues.
    source_.builtins = {u"m"};
    List(kMetre, {Form("1", kMetre), Form("4828", league)});
    EXPECT_EQ(Choose("0.5", kMetre).first, kMetre);
    // Above 100 m no built-in form is shortlisted.
    const auto [units, shown] = Choose("9656", kMetre);
    EXPECT_EQ(units, league);
    EXPECT_TRUE(Near(shown, "2"));
}

TEST_F(UnitFormChoiceTest, ExactEntriesAndBuiltinDivisorsComeFirst) {
    // Two forms of the same coefficient, each dividing by one built-in unit:
    // when the value is exactly one unit of both, the later one leads.
    const CompoundNumberMeasure speed = Units({{u"m", 1}, {u"s", -1}});
    const CompoundNumberMeasure small = Units({{u"m", 1}, {u"ks", -1}});
    const CompoundNumberMeasure first = Units({{u"m", 1}, {u"t", -1}});
    const CompoundNumberMeasure second = Units({{u"k", 1}, {u"s", -1}});
    source_.builtins = {u"m", u"s", u"k", u"t", u"ks"};
    // Dividing by 10 gives exactly 1 for the value 10 but 1.05 for 10.5. The second choice
    // therefore keeps the listed order, which has `first` ahead.
    List(speed, {Form("0.001", small), Form("10", first), Form("10", second)});
    EXPECT_EQ(Choose("10", speed).first, second);
    EXPECT_EQ(Choose("10.5", speed).first, first);
}

TEST_F(UnitFormChoiceTest, CompoundFormsNeedDivisorsOfAtLeastOneAndABaseUnit) {
    const CompoundNumberMeasure speed = Units({{u"m", 1}, {u"s", -1}});
    const CompoundNumberMeasure perKilosecond = Units({{u"m", 1}, {u"ks", -1}});
    const CompoundNumberMeasure perMillisecond = Units({{u"m", 1}, {u"ms", -1}});
    source_.builtins = {u"m", u"s", u"ms", u"ks"};
    // 500 shortlists m/ms (between its neighbours) before m/s (its size).
    List(speed, {Form("0.001", perKilosecond), Form("1", perMillisecond), Form("1000", speed)});
    // m/ms divides by a unit worth less than 1; m/s divides by a base.
    source_.values = {{u"ms", R("0.001")}, {u"s", R("1")}, {u"m", R("1")}};
    EXPECT_EQ(Choose("500", speed).first, speed);
    // No base unit in m/s: the first entry stands.
    source_.values = {{u"ms", R("0.001")}, {u"s", R("2")}, {u"m", R("5")}};
    // With s and m worth 2 and 5, m/s still has a divisor of at least 1 but holds no unit worth
    // exactly 1. Failing one of the two conditions is enough for a form to be passed over.
    EXPECT_EQ(Choose("500", speed).first, perMillisecond);
}

TEST_F(UnitFormChoiceTest, MathErrorsPassToTheCaller) {
    source_.failure = err::kOutOfRange;
    try {
        Choose("1", kMetre);
        // Reached when Choose returns normally; without it a lost exception would let the test
        // pass.
        ADD_FAILURE() << "no failure";
    } catch (const MathException& e) {
        EXPECT_EQ(e.Code(), err::kOutOfRange);
    }
}

TEST(UnitFormChoiceTypesTest, RationalAndComplexChooseAlike) {
    // One state serves both number types below, so what the Rational part stores is still there
    // when the Complex part runs.
    ResultDisplayState state;
    UnitFormQuery query;
    query.builtinCategory = u"Default";
    query.resultCategory = u"Default";
    {
        FakeSource<Rational> source;
        source.builtins = {u"cm", u"m", u"km"};
        source.all[{u"Default", kMetre}] = {
            {Rational(u"1000"), kKm}, {Rational(u"1/100"), kCm}, {Rational(u"1"), kMetre}};
        for (const auto& [size, units] :
             {std::pair{u"1/2", kCm}, std::pair{u"50", kMetre}, std::pair{u"5000", kKm}}) {
            CoeffMeasure<Rational> chosen;
            ChooseUnitForm(source, state, query, kMetre, Rational(size), chosen);
            EXPECT_EQ(chosen.measure, units);
        }
        // A fitting display unit sets the Rational unit type.
        state.rationalUnit.measure = kKm;
        // By size alone 3 would stay in m, as it lies between 1 and 1000. Getting km shows that
        // the stored unit was taken.
        source.factor.coefficient = Rational(u"1000");
        source.factor.coefficient.SetMeasure(kMetre);
        CoeffMeasure<Rational> chosen;
        ChooseUnitForm(source, state, query, kMetre, Rational(u"3"), chosen);
        EXPECT_EQ(chosen.measure, kKm);
        EXPECT_EQ(state.unitType, RESULT_TYPE_RATIONAL);
    }
    {
        // The state still holds km as the Rational display unit. The Complex choices follow the
        // size regardless, as 0.5 going to cm shows.
        FakeSource<Complex> source;
        source.builtins = {u"cm", u"m", u"km"};
        const auto c = [](const char* text) { return Complex(R(text)); };
        source.all[{u"Default", kMetre}] = {{c("1000"), kKm}, {c("0.01"), kCm}, {c("1"), kMetre}};
        for (const auto& [size, units] :
             {std::pair{"0.5", kCm}, std::pair{"50", kMetre}, std::pair{"5000", kKm}}) {
            CoeffMeasure<Complex> chosen;
            ChooseUnitForm(source, state, query, kMetre, Complex(R(size), R("0")), chosen);
            EXPECT_EQ(chosen.measure, units) << size;
        }
    }
}

}  // namespace
}  // namespace tq
