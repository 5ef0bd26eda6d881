/*
 * Tests how an engine rewrites a measure in base units, such as m/s, as products of defined units
 * with a coefficient each, and how it values those units. A test defines units at numbered
 * positions, runs an evaluation at a later position so that the units get values, and then asks
 * for the forms. The forms come either straight from the symbol table, under its lock, or through
 * a unit form source that also takes the asking position into account. Coefficients are compared
 * with exact fractions worked out by GMP and MPFR, so the expected side does not depend on the
 * engine's arithmetic. Other tests cover the lifetime of cached forms, error and precision
 * handling of unit values, and quotients written with units.
 */
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "engine/EngineMessages.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

constexpr NumberType R = NUMBER_TYPE_REAL;
constexpr NumberType Q = NUMBER_TYPE_RATIONAL;
// Units whose head names no category are looked up under this one, which the helpers below use
// unless told otherwise.
const std::u16string kDefault = u"Default";

CompoundNumberMeasure Units(std::initializer_list<std::pair<const char16_t*, std::int32_t>> list) {
    CompoundNumberMeasure m;
    for (const auto& [name, power] : list)
        m.InsertSorted(name, power);
    return m;
}

// Writes m/s as "m^1 s^-1 ", with a space after every unit, so the messages below add text behind
// it without a space of their own. An empty measure gives an empty string.
std::string Text(const CompoundNumberMeasure& m) {
    std::string out;
    for (const NumberMeasure& u : m)
        out += NarrowString(u.name) + "^" + std::to_string(u.power) + " ";
    return out;
}

// A value read by MPFR itself.
Real Read(const char* text, std::int32_t bits) {
    Real x(bits);
    // The decimal text is rounded to the nearest value of the given number of bits, so a fraction
    // such as 0.3049 is only as close as those bits allow.
    mpfr_set_str(x.Mpfr(), text, 10, MPFR_RNDN);
    return x;
}

// Whether x is the fraction (read exactly by GMP) to `digits` significant
// digits.
bool IsFraction(const Real& x, const char* fraction, std::int32_t digits) {
    mpq_t q;
    mpq_init(q);
    mpq_set_str(q, fraction, 10);
    // Needed because the rows pass fractions such as 1000/60 as they arise, and GMP's rational
    // functions expect lowest terms with a positive denominator.
    mpq_canonicalize(q);
    mpfr_t expected, error;
    // A decimal digit takes about 3.33 bits, so four per digit and 64 more keep the rounding of
    // the expected value far below the bound: 15 digits give 124 bits. The cast matters because
    // the argument list is variadic and ends at a null pointer of this type.
    mpfr_inits2(4 * digits + 64, expected, error, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_q(expected, q, MPFR_RNDN);
    mpfr_sub(error, x.Mpfr(), expected, MPFR_RNDN);
    // The error is relative to the expected value, so one digit count suits 1/3600 and 1e50 alike.
    // The fraction passed in must therefore not be zero.
    mpfr_div(error, error, expected, MPFR_RNDN);
    mpfr_abs(error, error, MPFR_RNDN);
    mpfr_t bound;
    mpfr_init2(bound, 64);
    mpfr_set_ui(bound, 10, MPFR_RNDN);
    // The bound is 10^(1 - digits): 15 digits allow a relative error of 1e-14, 14 digits one of
    // 1e-13.
    mpfr_pow_si(bound, bound, 1 - digits, MPFR_RNDN);
    const bool near = mpfr_cmp(error, bound) <= 0;
    mpfr_clears(expected, error, bound, static_cast<mpfr_ptr>(nullptr));
    mpq_clear(q);
    return near;
}

// Adds to the engine fixture the unit definitions the tests share and short ways to list forms.
// The listing helpers do not value units themselves, so a test defines its units and runs an
// evaluation before it calls them.
class UnitFormsTest : public test::EngineFixture {
protected:
    void Unit(std::int32_t position, const std::u16string& head, const std::u16string& body) {
        Define(position, head, body, EXPRESSION_USER_UNIT);
    }
    // The units of the examples: built-in m and s, then km, min and h.
    void SpeedUnits() {
        // Positions 0 to 2 are taken here, so tests that add units of their own after this call
        // begin at 3.
        Unit(0, u"km", u"1000 m");
        Unit(1, u"min", u"60 s");
        Unit(2, u"h", u"3600 s");
    }
    // The speed units, and units made of others: N, kN, Hz, kHz and Pa.
    void CompoundUnits() {
        SpeedUnits();
        // The order of positions counts: a unit is visible only after its own definition, so N has
        // to stand before kN and Pa, and Hz before kHz.
        Unit(3, u"N", u"kg*m/s/s");
        Unit(4, u"kN", u"1000 N");
        Unit(5, u"Hz", u"1/s");
        Unit(6, u"kHz", u"1000 Hz");
        Unit(7, u"Pa", u"N/m/m");
        // kg is valued only by being used.
        EXPECT_FALSE(
            Run(Expression(R, u"1 kg", 11, kNotationDecimal, ANGLE_RADIANS, 90)).IsFailed());
    }
    // A Real evaluation at Precision p values every user unit at p + 5
    // digits (filed from p + 4); the forms are then read at p + 4.
    void ValueUnits(std::int32_t precision = 11) {
        // Position 90 lies behind the document units the tests define, so all of them are in
        // reach. The default precision of 11 files values from 15 digits, which is the digit count
        // the listing helpers ask for by default.
        EXPECT_FALSE(
            Run(Expression(R, u"1", precision, kNotationDecimal, ANGLE_RADIANS, 90)).IsFailed());
    }
    // Asks the table itself, from position 100, for products of direct units, those valued in a
    // single base unit. A limit of -1 sets no bound on the number of factors. The lock is held
    // only while listing, yet the records keep pointers to unit expressions, so a caller that
    // follows them takes the lock again.
    template <typename Number = Real>
    std::vector<UnitFormRecord<Number>> Direct(const CompoundNumberMeasure& m,
                                               std::int32_t limit = -1,
                                               const std::u16string& category = kDefault,
                                               std::int32_t digits = 15) {
        std::vector<UnitFormRecord<Number>> out;
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().ListUnitForms<Number>(100, digits, m, category, out, false, limit);
        return out;
    }
    // Like Direct, but for forms led by units that are made of several others, such as N. An empty
    // target lets any such unit lead; a given one admits only units of exactly that value measure.
    std::vector<UnitFormRecord<Real>> Compound(const CompoundNumberMeasure& m,
                                               std::int32_t limit = -1,
                                               const CompoundNumberMeasure& target = {}) {
        std::vector<UnitFormRecord<Real>> out;
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().ListUnitFormsFor<Real>(100, 15, m, kDefault, target, out, limit, false);
        return out;
    }
    // Takes the way through the unit form source, which fills the table's cache and leaves out
    // units that the given position cannot see. Unlike Direct and Compound it takes no table lock
    // here.
    template <typename Number = Real>
    std::vector<CoeffMeasure<Number>> Ensure(std::int32_t position, const CompoundNumberMeasure& m,
                                             std::int32_t digits = 15,
                                             const std::u16string& category = kDefault) {
        std::vector<CoeffMeasure<Number>> out;
        engine_->MakeUnitFormSource<Number>()->EnsureForms(position, digits, m, category, out);
        return out;
    }
    template <typename Form>
    static const Form* FindForm(const std::vector<Form>& forms, const CompoundNumberMeasure& m) {
        for (const Form& f : forms) {
            // Chosen at compile time: records from Direct and Compound wrap the form in a member,
            // while those from Ensure are the form itself. The pointer returned points into the
            // caller's vector, so that vector has to outlive it.
            if constexpr (requires { f.form; }) {
                if (f.form.measure == m)
                    return &f;
            } else if (f.measure == m) {
                return &f;
            }
        }
        return nullptr;
    }
    CVariableExpression Builtin(const std::u16string& name) {
        CVariableExpression unit;
        EXPECT_TRUE(engine_->FindBuiltinUnit(name, unit));
        return unit;
    }
    CVariableExpression UserUnit(std::int32_t position) {
        CVariableExpression unit;
        EXPECT_TRUE(engine_->GetUnitDefinition(ExpressionKey{position, 1}, unit));
        return unit;
    }
};

TEST_F(UnitFormsTest, DirectFormsOfASpeedComeInTheOrderOfTheUnitsValues) {
    SpeedUnits();
    ValueUnits();
    struct Expected {
        CompoundNumberMeasure measure;
        const char* coefficient;
    };
    // Two lengths times three times make six rows, and the units of the last base unit, s, change
    // fastest. A coefficient is the product of the unit values raised to their powers, so km/h is
    // 1000 * 3600^-1. In the measures h comes before km and m because units are kept sorted by
    // name.
    const Expected expected[] = {
        {Units({{u"m", 1}, {u"s", -1}}), "1"},
        {Units({{u"m", 1}, {u"min", -1}}), "1/60"},
        {Units({{u"h", -1}, {u"m", 1}}), "1/3600"},
        {Units({{u"km", 1}, {u"s", -1}}), "1000"},
        {Units({{u"km", 1}, {u"min", -1}}), "1000/60"},
        {Units({{u"h", -1}, {u"km", 1}}), "1000/3600"},
    };
    const auto forms = Direct(Units({{u"m", 1}, {u"s", -1}}));
    // An ASSERT, since the loop indexes the expected rows by the position of the form and would
    // run past them if there were more.
    ASSERT_EQ(forms.size(), std::size(expected));
    for (std::size_t i = 0; i < forms.size(); ++i) {
        EXPECT_EQ(forms[i].form.measure, expected[i].measure)
            << i << ": " << Text(forms[i].form.measure);
        EXPECT_TRUE(IsFraction(forms[i].form.coefficient, expected[i].coefficient, 15)) << i;
        EXPECT_TRUE(forms[i].form.coefficient.GetMeasure().IsEmpty());
        EXPECT_EQ(forms[i].unitsUsed.size(), 2u);
    }

    // The factor limit counts the units of the searched measure.
    EXPECT_TRUE(Direct(Units({{u"m", 1}, {u"s", -1}}), 1).empty());
    EXPECT_EQ(Direct(Units({{u"m", 1}, {u"s", -1}}), 2).size(), 6u);
    // A plain number has one form, 1 without units; a base unit without a
    // direct unit in the category (kg was never valued) has none.
    const auto plain = Direct(CompoundNumberMeasure());
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(IsFraction(plain[0].form.coefficient, "1", 15));
    EXPECT_TRUE(plain[0].form.measure.IsEmpty());
    EXPECT_TRUE(plain[0].unitsUsed.empty());
    EXPECT_TRUE(Direct(Units({{u"kg", 1}})).empty());
}

TEST_F(UnitFormsTest, TwentyMetresPerSecondShowAsSeventyTwoKilometresPerHour) {
    SpeedUnits();
    ParserExpression r = Run(Expression(R, u"20 m/s", 11, kNotationDecimal, ANGLE_RADIANS, 90));
    ASSERT_FALSE(r.IsFailed());
    const Real value = r.GetRealValue(15);
    ASSERT_EQ(value.GetMeasure(), Units({{u"m", 1}, {u"s", -1}}));
    const auto forms = Ensure(90, value.GetMeasure());
    const auto* kmh = FindForm(forms, Units({{u"h", -1}, {u"km", 1}}));
    ASSERT_NE(kmh, nullptr);
    // 20 divided by 1000/3600 is 72. The measure is taken off first because the form's coefficient
    // is a plain number, and one digit is given up for the rounding of the division.
    EXPECT_TRUE(IsFraction(value.WithoutMeasure() / kmh->coefficient, "72", 14));

    // The coefficient of a product the user names carries its base units.
    CoeffMeasure<Real> factor;
    {
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().GetMeasureFactor<Real>(90, 15, Units({{u"h", -1}, {u"km", 1}}), kDefault,
                                                factor);
    }
    EXPECT_TRUE(IsFraction(factor.coefficient.WithoutMeasure(), "1000/3600", 15));
    EXPECT_EQ(factor.coefficient.GetMeasure(), Units({{u"m", 1}, {u"s", -1}}));
    EXPECT_EQ(factor.measure, Units({{u"h", -1}, {u"km", 1}}));
}

// One row: a measure in base units, a form that must be among those listed for it, and the value
// of that form's units in base units.
struct CompoundCase {
    CompoundNumberMeasure searched;
    CompoundNumberMeasure form;
    const char* coefficient;
};
// The coefficient follows the power of the leading unit: kN squared is 1000^2 = 1000000, and kHz
// to the -1 is 1/1000. The seconds rows show that a unit of 1/s can stand for s when its power is
// negative.
const CompoundCase kCompoundCases[] = {
    {Units({{u"kg", 1}, {u"m", 2}, {u"s", -2}}), Units({{u"N", 1}, {u"m", 1}}), "1"},
    {Units({{u"kg", 1}, {u"m", 2}, {u"s", -2}}), Units({{u"N", 1}, {u"km", 1}}), "1000"},
    {Units({{u"kg", 2}, {u"m", 2}, {u"s", -4}}), Units({{u"N", 2}}), "1"},
    {Units({{u"kg", 2}, {u"m", 2}, {u"s", -4}}), Units({{u"kN", 2}}), "1000000"},
    {Units({{u"s", 1}}), Units({{u"Hz", -1}}), "1"},
    {Units({{u"s", 1}}), Units({{u"kHz", -1}}), "1/1000"},
};

// One test per row of a table of cases.
class UnitFormsRowsTest : public UnitFormsTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(UnitFormsRowsTest, CompoundUnitsLeadTheirForms) {
    // This ends with an evaluation of its own, so the units already have values and no ValueUnits
    // call is needed before listing.
    CompoundUnits();
    const CompoundCase& c = kCompoundCases[GetParam()];
    const auto forms = Compound(c.searched);
    const auto* found = FindForm(forms, c.form);
    ASSERT_NE(found, nullptr) << Text(c.form);
    EXPECT_TRUE(IsFraction(found->form.coefficient, c.coefficient, 15)) << Text(c.form);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitFormsRowsTest, test::Rows(kCompoundCases),
                         test::RowNames(kCompoundCases,
                                        [](const CompoundCase& c) { return Text(c.form); }));

TEST_F(UnitFormsTest, CompoundUnitsLeadTheirForms) {
    CompoundUnits();

    // With a limit of one factor the rest (m) is too long.
    EXPECT_TRUE(Compound(Units({{u"kg", 1}, {u"m", 2}, {u"s", -2}}), 1).empty());

    // Every form, its units written out in base units, is the searched
    // measure, also where a unit of the other sign is divided out (Pa in
    // kg^2 m^4 s^-4).
    for (const CompoundNumberMeasure& searched :
         {Units({{u"kg", 2}, {u"m", 4}, {u"s", -4}}), Units({{u"kg", 1}, {u"m", 2}, {u"s", -2}}),
          Units({{u"kg", 3}, {u"m", 3}, {u"s", -6}}), Units({{u"s", 2}})}) {
        const auto forms = Compound(searched);
        EXPECT_FALSE(forms.empty()) << Text(searched);
        for (const auto& f : forms) {
            CompoundNumberMeasure product;
            // Taken anew for each form and only after Compound has returned, because Compound
            // takes the same lock itself. It covers the reads through the unit pointers below.
            CriticalSectionGuard lock(engine_->TableLock());
            for (std::size_t i = 0; i < f.form.measure.GetCount(); ++i) {
                const NumberMeasure& u = f.form.measure[i];
                const auto unit = std::find_if(
                    f.unitsUsed.begin(), f.unitsUsed.end(),
                    [&](const CVariableExpression* w) { return w->GetNameText() == u.name; });
                ASSERT_NE(unit, f.unitsUsed.end());
                const Real v = const_cast<CVariableExpression*>(*unit)->GetRealValue(15);
                // Rebuilds the searched measure from the form: for N m the units contribute kg m
                // s^-2 and m, whose product is kg m^2 s^-2. Only measures are multiplied; the
                // coefficients are checked in the rows above.
                product = MeasureProduct(product, MeasurePower(v.GetMeasure(), u.power));
            }
            EXPECT_EQ(product, searched) << Text(searched) << "as " << Text(f.form.measure);
        }
    }

    // A target admits only units of that value measure, each once, in front
    // of the direct forms of the rest.
    const CompoundNumberMeasure force = Units({{u"kg", 1}, {u"m", 1}, {u"s", -2}});
    const auto targeted = Compound(Units({{u"kg", 2}, {u"m", 2}, {u"s", -4}}), -1, force);
    // N and kN are the two units with the measure of a force. Taking one of them out of kg^2 m^2
    // s^-4 leaves a force again, so each leads as many forms as that rest has direct ones.
    ASSERT_EQ(targeted.size(), 2 * Direct(force).size());
    for (const auto& f : targeted) {
        const NumberMeasure& lead = f.form.measure[0];
        EXPECT_TRUE((lead.name == u"N" || lead.name == u"kN") && lead.power == 1)
            << Text(f.form.measure);
    }
}

TEST_F(UnitFormsTest, CachedFormsOfAUnitShowOnlyBelowItsDefinition) {
    Unit(5, u"km", u"1000 m");
    // Gives km its value from position 9, behind the definition at 5. Without it there would be no
    // km form for any position to see.
    EXPECT_FALSE(Run(Expression(R, u"1", 11, kNotationDecimal, ANGLE_RADIANS, 9)).IsFailed());
    const CompoundNumberMeasure metre = Units({{u"m", 1}});
    const CompoundNumberMeasure kilometre = Units({{u"km", 1}});
    struct Case {
        std::int32_t position;
        bool seesKm;
    };
    // Position 6 comes first on purpose: it fills the cache with a list that holds km, and 5 and 3
    // must then be served without it. Position 5 is the definition itself, which does not see its
    // own unit, and 9 shows that the earlier calls did not remove km from the cache.
    for (const Case& c : {Case{6, true}, Case{5, false}, Case{3, false}, Case{9, true}}) {
        const auto forms = Ensure(c.position, metre);
        EXPECT_NE(FindForm(forms, metre), nullptr) << c.position;
        EXPECT_EQ(FindForm(forms, kilometre) != nullptr, c.seesKm) << c.position;
        const auto source = engine_->MakeUnitFormSource<Real>();
        using Definition = UnitFormSource<Real>::Definition;
        Real value;
        EXPECT_EQ(
            source->FindUnitValue(c.position, 15, kDefault, u"km", value) != Definition::kNone,
            c.seesKm)
            << c.position;
        EXPECT_NE(source->FindUnitValue(c.position, 15, kDefault, u"m", value), Definition::kNone);
    }
    // One cache entry served every position; filing a unit empties it.
    {
        CriticalSectionGuard lock(engine_->TableLock());
        // Forms are cached by category, measure and digit count. Indexing adds an empty entry
        // where one is missing, so the count is 0, not an error, if nothing was cached.
        EXPECT_EQ(engine_->Table().RealUnitForms()[kDefault][metre].count(15), 1u);
    }
    Unit(7, u"mm", u"0.001 m");
    CriticalSectionGuard lock(engine_->TableLock());
    EXPECT_TRUE(engine_->Table().RealUnitForms().empty());
}

// The single formula stands after every document formula: a unit it makes
// of a document unit takes that unit's new value when it is redefined.
TEST_F(UnitFormsTest, AUnitOfTheSingleFormulaFollowsTheDocumentUnitItIsMadeOf) {
    Unit(1, u"lap", u"400 m");
    Unit(kSingleFormulaKey, u"race", u"3 lap");
    const auto race = [&] {
        // Run on each call, so that after lap is redefined race gets a new value before it is
        // read: 3 * 400 = 1200 at first, then 3 * 500 = 1500.
        ValueUnits();
        Real value;
        // One position behind the single formula, because a unit is not visible at the position
        // that defines it.
        EXPECT_EQ(engine_->MakeUnitFormSource<Real>()->FindUnitValue(kSingleFormulaKey + 1, 15,
                                                                     kDefault, u"race", value),
                  UnitFormSource<Real>::Definition::kValued);
        return value;
    };
    EXPECT_TRUE(IsFraction(race(), "1200", 15));
    Unit(1, u"lap", u"500 m");
    EXPECT_TRUE(IsFraction(race(), "1500", 15));
}

TEST_F(UnitFormsTest, CoeffMeasureLessOrdersByValueOrByUnits) {
    auto form = [](const char* coefficient, const CompoundNumberMeasure& m) {
        CoeffMeasure<Real> f;
        f.coefficient = Read(coefficient, 53);
        f.measure = m;
        return f;
    };
    // The rows go through the criteria in turn. The smaller value comes first among single units;
    // a higher power precedes a lower one even at 1000 against 1; one unit precedes two even at 5
    // against 1. With the same units the coefficient decides, and with equal coefficients the
    // units do.
    const std::pair<CoeffMeasure<Real>, CoeffMeasure<Real>> ordered[] = {
        {form("1", Units({{u"m", 1}})), form("1000", Units({{u"km", 1}}))},
        {form("1000", Units({{u"m", 2}})), form("1", Units({{u"m", 1}}))},
        {form("5", Units({{u"m", 1}})), form("1", Units({{u"m", 1}, {u"s", -1}}))},
        {form("1", Units({{u"m", 1}, {u"s", -1}})), form("2", Units({{u"m", 1}, {u"s", -1}}))},
        {form("1", Units({{u"m", 1}, {u"s", -1}})), form("1", Units({{u"h", -1}, {u"km", 1}}))},
    };
    for (const auto& [less, more] : ordered) {
        EXPECT_TRUE(CoeffMeasureLess(less, more))
            << Text(less.measure) << "< " << Text(more.measure);
        // The swapped pair must not compare as less too, as a strict ordering demands.
        EXPECT_FALSE(CoeffMeasureLess(more, less)) << Text(more.measure);
    }
}

// The test that decides whether a written quotient names unit coefficients:
// each category holds one unit, so each case meets one coefficient.
TEST_F(UnitFormsTest, UnitCoefficientsMatchDirectlyOrOneDecadeApart) {
    struct Case {
        std::u16string unitValue;  // in m
        const char* value;         // in m
        bool matches;
    };
    const std::u16string zeros50(50, u'0');
    // A match means the same value or a factor of ten either way: 250 and 25000 fit 2500, while
    // 2.5 and 2500000 are a thousand times off. zeros50.substr(1) holds 49 zeros, so behind a 1 it
    // makes 1e49, one decade below 1e50, and between "0." and a 1 it makes 1e-50.
    const Case cases[] = {
        {u"250", "2500", true},
        {u"25000", "2500", true},
        {u"2.5", "2500", false},
        {u"2500000", "2500", false},
        {u"1" + zeros50, "1e50", true},
        {u"1" + zeros50, "3e50", false},
        {u"1" + zeros50.substr(1), "1e50", true},
        {u"0." + zeros50.substr(1) + u"1", "1e-50", true},
        {u"0." + zeros50.substr(1) + u"1", "3e-50", false},
        {u"1000000000000", "100000000000", true},
        {u"0.3048", "0.3048", true},
        {u"0.3048", "0.3049", false},
    };
    std::int32_t position = 0;
    for (const Case& c : cases) {
        const std::u16string name = u"u" + WidenString(std::to_string(position));
        // The head also names a category, as in u0(u0, c0), so every unit is alone in its own
        // category and cannot match a value meant for another row.
        Unit(position, name + u"(" + name + u", c" + WidenString(std::to_string(position)) + u")",
             c.unitValue + u" m");
        ++position;
    }
    // Precision 26 files the units from 26 + 4 = 30 digits, the digit count the matching below
    // asks for.
    ValueUnits(26);
    const std::int32_t digits = 30;
    position = 0;
    for (const Case& c : cases) {
        const std::u16string category = u"c" + WidenString(std::to_string(position++));
        Real value = Read(c.value, DigitsToBits(digits));
        // The units are valued in m, so the value needs the same measure to be comparable with
        // their coefficients.
        value.SetMeasure(Units({{u"m", 1}}));
        CriticalSectionGuard lock(engine_->TableLock());
        EXPECT_EQ(engine_->Table().MatchesUnitCoefficient<Real>(100, digits, category, value),
                  c.matches)
            << c.value << " against " << NarrowString(c.unitValue);
    }
}

struct QuotientCase {
    const char16_t* text;
    const char* value;  // m/s; nullptr: fails with 389
};
// Where numerator and denominator are unit coefficients the number multiplies: 72 * 1000 / 3600 =
// 20. Otherwise it is the whole part of a mixed number, as in 2 + 3/4 = 11/4. With 2 km, 2000 is
// no unit's coefficient, so a plain 3 would be added to a speed, which is a units mismatch.
const QuotientCase kQuotientCases[] = {
    {u"72((km)/(h))", "20"},
    {u"72((1 km)/(1 h))", "20"},
    {u"3((2 km)/(h))", nullptr},
    {u"3((big)/(s))", "300000000000000000000000000000000000000000000000000"},
    {u"3((2 big)/(s))", nullptr},
    {u"2((3)/(4))", "11/4"},
};

using UnitQuotientTest = UnitFormsRowsTest;

// The alias gives this test a suite name of its own. An instantiation applies to every
// parameterised test of its suite, so under the shared name the indexes of one table would also be
// run against the other.
TEST_P(UnitQuotientTest, AQuotientWithUnitsMultipliesOnlyWhenItNamesUnits) {
    SpeedUnits();
    Unit(3, u"big", u"1" + std::u16string(50, u'0') + u" m");
    const QuotientCase& c = kQuotientCases[GetParam()];
    ParserExpression r = Run(Expression(R, c.text, 11, kNotationDecimal, ANGLE_RADIANS, 90));
    if (c.value == nullptr) {
        EXPECT_EQ(r.GetError().Code(), err::kUnitsMismatch) << NarrowString(c.text);
    } else {
        ASSERT_FALSE(r.IsFailed()) << NarrowString(c.text) << " " << r.GetError().Code();
        EXPECT_TRUE(IsFraction(r.GetRealValue(15).WithoutMeasure(), c.value, 14))
            << NarrowString(c.text);
    }
    // The forms the test cached are gone either way.
    CriticalSectionGuard lock(engine_->TableLock());
    // A measure may keep its entry as long as no forms are left in it for any digit count.
    for (const auto& [measure, byPrecision] : engine_->Table().RealUnitForms()[kDefault])
        EXPECT_TRUE(byPrecision.empty()) << NarrowString(c.text) << " " << Text(measure);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitQuotientTest, test::Rows(kQuotientCases),
                         test::RowNames(kQuotientCases, [](const QuotientCase& c) {
                             return std::u16string(c.text);
                         }));

TEST_F(UnitFormsTest, BuiltinUnitsAreFiledOnceWhateverTheDocumentDefines) {
    // An include file's variable m, and a break left over from a reset.
    DefineVariable(-3, u"m", u"5");
    engine_->RequestBreak();
    engine_->RecomputeBuiltinUnits();
    // The pending break neither stops the recomputation nor is cleared by it: the units below all
    // have their values, and the request is still there for whoever it was meant for.
    EXPECT_TRUE(engine_->IsBreakRequested());
    engine_->ClearBreak();
    // BitsToDigits(53) is 14: keys 14 and 15.
    ASSERT_EQ(BitsToDigits(53), 14);
    for (const char16_t* name : {u"m", u"s", u"kg", u"A", u"K", u"cd", u"mol", u"USD"}) {
        const CVariableExpression unit = Builtin(name);
        ASSERT_EQ(unit.GetNumberType(), R);
        for (std::int32_t key : {14, 15}) {
            const Real* v = unit.FindRealValue(key);
            ASSERT_NE(v, nullptr) << NarrowString(name) << " " << key;
            EXPECT_TRUE(IsFraction(v->WithoutMeasure(), "1", key)) << NarrowString(name);
            EXPECT_EQ(v->GetMeasure(), CompoundNumberMeasure(name, 1)) << NarrowString(name);
        }
        EXPECT_EQ(unit.FindRealValue(16), nullptr);
    }
    // A second call files nothing over what is there.
    {
        CriticalSectionGuard lock(engine_->TableLock());
        // Plants a wrong value, 2 instead of 1, as a marker. If the next recomputation filed over
        // existing values, the final check would read 1.
        engine_->Table().FindBuiltinUnit(u"m", R)->SetRealValue(15, Real(60, 2));
    }
    engine_->RecomputeBuiltinUnits();
    EXPECT_TRUE(IsFraction(*Builtin(u"m").FindRealValue(15), "2", 15));
}

TEST_F(UnitFormsTest, UserUnitsAreValuedOncePerPrecision) {
    SpeedUnits();
    // The two failing units stand before yd on purpose, so that a valuation that stopped at the
    // first error would leave yd without a value.
    Unit(3, u"bad", u"1/0 m");
    Unit(4, u"zero", u"0 m");
    Unit(5, u"yd", u"0.9144 m");
    // Discards the messages that the definitions caused, so that the first count below covers only
    // the valuation.
    window_.Messages().Take();
    ValueUnits(10);
    // Unused, every unit is valued one digit above the working precision
    // (10 + 4) and filed from it; the failing ones carry their errors and
    // the units after them are still valued.
    for (std::int32_t position : {0, 1, 2, 5}) {
        const CVariableExpression unit = UserUnit(position);
        EXPECT_NE(unit.FindRealValue(14), nullptr) << position;
        EXPECT_NE(unit.FindRealValue(15), nullptr) << position;
    }
    EXPECT_EQ(UserUnit(3).GetError().Code(), err::kOutOfRange);
    EXPECT_EQ(UserUnit(4).GetError().Code(), err::kZeroUnit);
    EXPECT_EQ(UserUnit(4).FindRealValue(15), nullptr);
    // Taking the messages also empties the queue, so each call counts what has arrived since the
    // one before. That is why the repeated valuation at the same precision can be checked against
    // 0.
    auto unitMessages = [&] {
        std::int32_t n = 0;
        for (const WindowMessage& m : window_.Messages().Take())
            n += m.id == WM_FORMULA_RESULT && m.wParam == 5 ? 1 : 0;
        return n;
    };
    EXPECT_GT(unitMessages(), 0);
    ValueUnits(10);
    EXPECT_EQ(unitMessages(), 0);

    // A zero unit used fails its user; it makes no form to divide by.
    EXPECT_EQ(
        Run(Expression(R, u"3 zero", 10, kNotationDecimal, ANGLE_RADIANS, 90)).GetError().Code(),
        err::kErrorInDefinition);
    const auto forms = Ensure(90, Units({{u"m", 1}}), 14);
    EXPECT_EQ(FindForm(forms, Units({{u"zero", 1}})), nullptr);
    EXPECT_NE(FindForm(forms, Units({{u"yd", 1}})), nullptr);
}

// A unit value filed at a low precision is never used for a precise result.
TEST_F(UnitFormsTest, UnitsConvertAsPreciselyAsTheResult) {
    Unit(0, u"ft", u"0.3048 m");
    // The low precision runs first and files ft for 7 digits. The second pass needs 23 + 4 = 27,
    // so a value reused from the first would miss the expected fraction.
    for (std::int32_t precision : {3, 23}) {
        ParserExpression r =
            Run(Expression(R, u"1 ft", precision, kNotationDecimal, ANGLE_RADIANS, 90));
        ASSERT_FALSE(r.IsFailed());
        const std::int32_t working = precision + 4;
        const Real value = r.GetRealValue(working);
        EXPECT_TRUE(IsFraction(value.WithoutMeasure(), "3048/10000", working)) << precision;
        const auto forms = Ensure(90, value.GetMeasure(), working);
        const auto* ft = FindForm(forms, Units({{u"ft", 1}}));
        ASSERT_NE(ft, nullptr);
        EXPECT_TRUE(IsFraction(ft->coefficient, "3048/10000", working)) << precision;
        EXPECT_TRUE(IsFraction(value.WithoutMeasure() / ft->coefficient, "1", working))
            << precision;
    }
}

TEST_F(UnitFormsTest, RationalSpeedsAreExact) {
    SpeedUnits();
    ParserExpression r = Run(Expression(Q, u"5 km/h", 15, kNotationDecimal, ANGLE_RADIANS, 90));
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    const Rational value = r.GetRationalValue(15);
    // 5 * 1000 / 3600 reduces to 25/18. The text is compared exactly, with no tolerance, and
    // dividing by the form's 5/18 must give back a whole 5.
    EXPECT_EQ(value.ToText(), u"25/18");
    EXPECT_EQ(value.GetMeasure(), Units({{u"m", 1}, {u"s", -1}}));
    const auto forms = Ensure<Rational>(90, value.GetMeasure());
    const auto* kmh = FindForm(forms, Units({{u"h", -1}, {u"km", 1}}));
    ASSERT_NE(kmh, nullptr);
    EXPECT_EQ(kmh->coefficient.ToText(), u"5/18");
    EXPECT_EQ((value.WithoutMeasure() / kmh->coefficient).ToText(), u"5");
}

TEST_F(UnitFormsTest, SearchesStayBounded) {
    // One round per power would take 7e8 rounds here; a power beyond the
    // range of numbers (l^-666666666 is 1e1999999998) makes no form.
    Unit(0, u"l", u"0.001 m*m*m");
    ValueUnits();
    const CompoundNumberMeasure huge = Units({{u"m", 2000000000}});
    std::vector<CoeffMeasure<Real>> forms;
    {
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().ListAllUnitForms<Real>(100, 15, huge, kDefault, forms);
    }
    ASSERT_FALSE(forms.empty());
    // The searched measure itself must still be listed, and first, although its power is far too
    // large to be reached in single steps.
    EXPECT_EQ(forms[0].measure, huge);
    for (const auto& f : forms)
        EXPECT_FALSE(f.coefficient.IsZero() || f.coefficient.IsInf()) << Text(f.measure);

    // 17 direct units for each of three base units make 4913 products; the
    // listing stops at the cut-off, in order.
    std::int32_t position = 1;
    // With the base unit itself, the multiples 2 to 17 make 17 units for each base. Positions
    // start at 1 because the litre-like unit above holds 0.
    for (const char16_t* base : {u"m", u"s", u"kg"}) {
        for (std::int32_t i = 2; i <= 17; ++i) {
            const std::u16string n = WidenString(std::to_string(i));
            Unit(position++, base + n, n + u" " + base);
        }
    }
    EXPECT_FALSE(Run(Expression(R, u"1 kg", 11, kNotationDecimal, ANGLE_RADIANS, 90)).IsFailed());
    const auto many = Direct(Units({{u"kg", 1}, {u"m", 1}, {u"s", 1}}));
    // Counting from 0, the last index is 4095 = 14 * 289 + 2 * 17 + 15. Those are the 15th unit of
    // kg, the 3rd of m and the 16th of s, and their values multiply to 15 * 3 * 16 = 720.
    ASSERT_EQ(many.size(), CSymbolTable::kMaxUnitForms);
    EXPECT_EQ(many.front().form.measure, Units({{u"kg", 1}, {u"m", 1}, {u"s", 1}}));
    // Entry 4095 is kg15 m3 s16 (the last index fastest).
    EXPECT_EQ(many.back().form.measure, Units({{u"kg15", 1}, {u"m3", 1}, {u"s16", 1}}));
    EXPECT_TRUE(IsFraction(many.back().form.coefficient, "720", 15));
}

}  // namespace
}  // namespace tq
