// The unit forms by category as the unit interface lists them: both passes
// over the engine's listing, the coefficient each listed unit carries, the
// stable sort, and listings the engine cannot make.

#include <gtest/gtest.h>

#include "engine/CalcService.h"
#include "numbers/Complex.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "support/CaseRows.h"
#include "units_ui/UnitsFixture.h"

namespace tq::test {
namespace {

// The engine's source, with its queries counted.
template <typename Number>
class CountingSource final : public UnitFormSource<Number> {
public:
    explicit CountingSource(CalcService& engine) : source_(engine.MakeUnitFormSource<Number>()) {}

    void GetMeasureFactor(std::int32_t p, std::int32_t d, const CompoundNumberMeasure& u,
                          const std::u16string& c, CoeffMeasure<Number>& out) override {
        source_->GetMeasureFactor(p, d, u, c, out);
    }
    void ListAllForms(std::int32_t p, std::int32_t d, const CompoundNumberMeasure& m,
                      const std::u16string& c, std::vector<CoeffMeasure<Number>>& out) override {
        source_->ListAllForms(p, d, m, c, out);
    }
    void EnsureForms(std::int32_t p, std::int32_t d, const CompoundNumberMeasure& m,
                     const std::u16string& c, std::vector<CoeffMeasure<Number>>& out) override {
        source_->EnsureForms(p, d, m, c, out);
    }
    bool IsBuiltinUnit(std::u16string_view name) override { return source_->IsBuiltinUnit(name); }
    std::vector<std::u16string> ListUnitCategories() override {
        return source_->ListUnitCategories();
    }
    std::int32_t CollectUnitFormsByCategory(std::int32_t p, std::int32_t d,
                                            const CompoundNumberMeasure& m,
                                            const std::vector<std::u16string>& names,
                                            typename UnitFormSource<Number>::CategoryForms& out,
                                            const CompoundNumberMeasure& target,
                                            std::int32_t limit) override {
        // Recorded before the call is passed on, so a query that fails is counted too.
        queried.push_back(m);
        return source_->CollectUnitFormsByCategory(p, d, m, names, out, target, limit);
    }
    typename UnitFormSource<Number>::Definition FindUnitValue(std::int32_t p, std::int32_t d,
                                                              const std::u16string& c,
                                                              std::u16string_view n,
                                                              Number& v) override {
        return source_->FindUnitValue(p, d, c, n, v);
    }

    // The measures asked for, in the order of the queries; a second pass adds one more entry.
    std::vector<CompoundNumberMeasure> queried;

private:
    std::unique_ptr<UnitFormSource<Number>> source_;
};

class PoweredFormsTest : public UnitsFixture {
protected:
    // Runs CollectPoweredForms against the window's engine with a new source and map, so no count
    // or form carries over between calls. Without a failure pointer a nonzero code fails the test;
    // with one, the caller receives the code and has to judge it.
    template <typename Number>
    PoweredFormMap<Number> Collect(const CompoundNumberMeasure& measure,
                                   const std::vector<std::u16string>& names,
                                   std::int32_t* failure = nullptr,
                                   std::size_t* queries = nullptr) {
        CountingSource<Number> source(window_.GetEngine());
        PoweredFormMap<Number> out;
        const std::int32_t code = CollectPoweredForms(source, 1, 17, measure, names, out);
        if (failure)
            *failure = code;
        else
            EXPECT_EQ(code, 0);
        if (queries)
            *queries = source.queried.size();
        return out;
    }
};

TEST_F(PoweredFormsTest, TheEngineListsTheTablesCategoriesInKeyOrder) {
    const std::vector<std::u16string> names =
        window_.GetEngine().MakeUnitFormSource<Real>()->ListUnitCategories();
    // The order is that of plain string comparison by code units, so "C" comes before "Default".
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), u"C"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Default"), names.end());
}

struct FormsCase {
    const char* what;
    CompoundNumberMeasure measure;
    // The expected text from Describe: one pair of parentheses for each form, its power first and
    // then its units. "(2 h^-1 km)" is therefore km h^-1 squared, not h^-1 times km^2.
    std::string forms;
    std::size_t queries;
};
// The rows that expect two queries are those whose exponents share the factor 2; an exponent of 1
// anywhere leaves nothing to reduce, and one query is enough. Within one power the form with fewer
// units comes first, which puts kn ahead of h^-1 km.
const FormsCase kFormsCases[] = {
    {"empty: one query, no second pass; the form without units", {}, "(1)", 1},
    {"m^2: the second pass's km is a repeat", Measure({{u"m", 2}}), "(2 km)", 2},
    {"m^2 s^-2: kn before km h^-1, both squared", Measure({{u"m", 2}, {u"s", -2}}),
     "(2 kn)(2 h^-1 km)", 2},
    {"kg m s^-2 A: four units, no compound definition fits",
     Measure({{u"kg", 1}, {u"m", 1}, {u"s", -2}, {u"A", 1}}), "", 1},
    {"m s^-1: direct before compound by the count of units", Measure({{u"m", 1}, {u"s", -1}}),
     "(1 kn)(1 h^-1 km)", 1},
};

// The parameter is an index into kFormsCases. WithParamInterface is used rather than TestWithParam
// because the fixture already is a GoogleTest test, and TestWithParam would bring in a second Test
// base.
class MeasureFormsTest : public PoweredFormsTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MeasureFormsTest, FormsOfEachMeasureInTheCategory) {
    const FormsCase& c = kFormsCases[GetParam()];
    SCOPED_TRACE(c.what);
    std::size_t queries = 0;
    const PoweredFormMap<Real> found = Collect<Real>(c.measure, {u"C"}, nullptr, &queries);
    // The category has an entry even when no form fits: the row of four units expects an empty
    // text under "C", not a missing key, and at() below would throw without it.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Describe(found.at(u"C")), c.forms);
    EXPECT_EQ(queries, c.queries);
}

INSTANTIATE_TEST_SUITE_P(Measures, MeasureFormsTest, test::Rows(kFormsCases),
                         test::RowNames(kFormsCases,
                                        [](const FormsCase& c) { return std::string(c.what); }));

TEST_F(PoweredFormsTest, EveryUnitHandedOutCarriesTheValueOfItsWholeProduct) {
    const PoweredFormMap<Real> area = Collect<Real>(Measure({{u"m", 2}}), {u"C"});
    // The listing keeps km with the power 2 beside it, while PoweredUnit hands out km^2 itself.
    // Its coefficient has to be that of the whole product, 1000 * 1000 = 1000000 m^2, and not the
    // 1000 of a single km.
    const CoeffMeasure<Real> km2 = PoweredUnit(area.at(u"C").at(0));
    EXPECT_EQ(km2.measure, Measure({{u"km", 2}}));
    EXPECT_TRUE(Near(Decimal(km2.coefficient), kKmSquaredInM2));

    const PoweredFormMap<Real> speed2 = Collect<Real>(Measure({{u"m", 2}, {u"s", -2}}), {u"C"});
    // Index 0 is kn and index 1 is km h^-1 because both have the power 2 and the one with a single
    // unit sorts first. A change of the sort order would break these lookups.
    const CoeffMeasure<Real> kn2 = PoweredUnit(speed2.at(u"C").at(0));
    EXPECT_EQ(kn2.measure, Measure({{u"kn", 2}}));
    EXPECT_TRUE(Near(Decimal(kn2.coefficient), kKnotSquaredInM2PerS2));
    const CoeffMeasure<Real> kmh2 = PoweredUnit(speed2.at(u"C").at(1));
    EXPECT_EQ(kmh2.measure, Measure({{u"km", 2}, {u"h", -2}}));
    EXPECT_TRUE(Near(Decimal(kmh2.coefficient), kKmPerHourSquaredInM2PerS2));

    // A second-pass form raised to its power: m^4 offers km^2 squared (from
    // the first pass, stored as km with power 4) only once.
    const PoweredFormMap<Rational> exact = Collect<Rational>(Measure({{u"m", 4}}), {u"C"});
    ASSERT_EQ(Describe(exact.at(u"C")), "(4 km)");
    // 1000 to the power 4 is 10^12. Rational keeps it exact, so the whole text can be compared,
    // where the Real values above are only checked to be near.
    EXPECT_EQ(PoweredUnit(exact.at(u"C").at(0)).coefficient.ToText(), u"1000000000000");
}

// Forms of the tests' own by measure and category; nothing else is asked.
class FakeForms final : public FormsByCategoryOnly {
public:
    std::vector<std::u16string> ListUnitCategories() override { return {u"A", u"B"}; }
    // Answers from the table by measure alone and ignores the category names asked for, so the
    // caller may get categories it did not request. A measure the table lacks leaves the output as
    // it was and still returns 0.
    std::int32_t CollectUnitFormsByCategory(std::int32_t, std::int32_t,
                                            const CompoundNumberMeasure& m,
                                            const std::vector<std::u16string>&, CategoryForms& out,
                                            const CompoundNumberMeasure&, std::int32_t) override {
        if (failure != 0 && m.GetCount() == 1)
            return failure;
        // A row with an empty list still creates its category's entry, which is how a category
        // that exists but has no fitting form is expressed.
        for (const auto& [key, forms] : table)
            if (key.first == m)
                out[key.second] = forms;
        return 0;
    }

    std::map<std::pair<CompoundNumberMeasure, std::u16string>, std::vector<CoeffMeasure<Real>>>
        table;
    // The code the listing of a measure of one unit fails with.
    std::int32_t failure = 0;
};

TEST_F(PoweredFormsTest, ASecondPassFormIsARepeatOnlyInItsOwnCategory) {
    const auto form = [](std::u16string_view coefficient, CompoundNumberMeasure m) {
        Real c(53);
        EXPECT_TRUE(c.SetFromText(coefficient));
        return CoeffMeasure<Real>{c, std::move(m)};
    };
    // For m^2 the first pass finds km^2 in A and nothing in B. The second pass asks for m and
    // finds km in both. Raised to the power 2, that km repeats A's form and is dropped there, but
    // it is B's only form and stays.
    FakeForms source;
    source.table[{Measure({{u"m", 2}}), u"A"}] = {form(u"1000000", Measure({{u"km", 2}}))};
    source.table[{Measure({{u"m", 2}}), u"B"}] = {};
    source.table[{Measure({{u"m", 1}}), u"A"}] = {form(u"1000", Measure({{u"km", 1}}))};
    source.table[{Measure({{u"m", 1}}), u"B"}] = {form(u"1000", Measure({{u"km", 1}}))};
    PoweredFormMap<Real> found;
    ASSERT_EQ(CollectPoweredForms<Real>(source, 1, 17, Measure({{u"m", 2}}), {u"A", u"B"}, found),
              0);
    EXPECT_EQ(Describe(found.at(u"A")), "(2 km)");
    EXPECT_EQ(Describe(found.at(u"B")), "(2 km)") << "kept: the repeat is in another category";
    EXPECT_TRUE(Near(Decimal(PoweredUnit(found.at(u"A").at(0)).coefficient), "1000000"));
    // B's form came from the listing of m with the coefficient 1000, so 1000 squared must give the
    // same 1000000 that A's form has from the listing of m^2.
    EXPECT_TRUE(Near(Decimal(PoweredUnit(found.at(u"B").at(0)).coefficient), "1000000"))
        << "the reduced form's coefficient raised to the power";

    // The second listing fails: nothing of the first is left.
    source.failure = err::kOutOfRange;
    // The map still holds A and B from the successful call above, so finding it empty afterwards
    // shows that a failing call also clears what the caller passed in.
    EXPECT_EQ(CollectPoweredForms<Real>(source, 1, 17, Measure({{u"m", 2}}), {u"A"}, found),
              err::kOutOfRange);
    EXPECT_TRUE(found.empty());
}

TEST_F(PoweredFormsTest, NamesTheTableLacksGetNoEntryAndTwinsListTheSame) {
    EXPECT_TRUE(Collect<Real>(Measure({{u"m", 1}}), {u"nowhere"}).empty());
    // Of the two names only "C" is known, so the unknown "zz" must neither add an entry nor make
    // the call fail. The form is the one the Real listing gives for m^2.
    const PoweredFormMap<Complex> complex = Collect<Complex>(Measure({{u"m", 2}}), {u"C", u"zz"});
    ASSERT_EQ(complex.size(), 1u);
    EXPECT_EQ(Describe(complex.at(u"C")), "(2 km)");
    // Integer values carry no units: an entry without forms.
    const PoweredFormMap<Integer> integer = Collect<Integer>(Measure({{u"m", 2}}), {u"C"});
    EXPECT_EQ(integer.count(u"C"), 1u);
}

TEST_F(PoweredFormsTest, ASortIsStableByPowerThenUnitCount) {
    // Builds a form whose units are the tag plus a digit, each with exponent 1: form(1, 2, u"b")
    // holds b0 and b1. The digit is a single character, so the count of units must stay at ten or
    // below.
    const auto form = [](std::int32_t power, std::size_t units, const char16_t* tag) {
        PoweredForm<Real> p;
        p.power = power;
        for (std::size_t i = 0; i < units; ++i)
            p.form.measure.InsertSorted(std::u16string(tag) + char16_t(u'0' + i), 1);
        return p;
    };
    std::vector<PoweredForm<Real>> forms{form(2, 1, u"a"), form(1, 2, u"b"), form(1, 1, u"c"),
                                         form(1, 2, u"d")};
    // Power decides first, so a moves from the front to the end. Among the forms of power 1, c has
    // one unit and leads. b and d tie on both keys and must keep their input order, which an
    // unstable sort would not promise.
    SortPoweredForms(forms);
    EXPECT_EQ(Describe(forms), "(1 c0)(1 b0 b1)(1 d0 d1)(2 a0)");
}

TEST_F(PoweredFormsTest, AListingTheEngineCannotMakeIsEmptyWithItsCode) {
    std::int32_t failure = 0;
    // Powers near the 32-bit limit: the km's coefficient to such a power
    // is beyond every number.
    const PoweredFormMap<Real> huge =
        Collect<Real>(Measure({{u"m", 1 << 30}}), {u"C", u"Default"}, &failure);
    // Both outcomes are accepted: the engine may manage the listing, or it may give up with a
    // code. What must hold is that a nonzero code comes with an empty map, never with part of a
    // listing.
    EXPECT_TRUE(failure == 0 || huge.empty()) << failure;
    // 2147483646 is one below the largest 32-bit signed value, and both exponents share it as a
    // factor, one of them negated. Collect overwrites failure, so the code of the call before does
    // not carry over.
    const PoweredFormMap<Rational> top =
        Collect<Rational>(Measure({{u"m", 2147483646}, {u"s", -2147483646}}), {u"C"}, &failure);
    EXPECT_TRUE(failure == 0 || top.empty()) << failure;
}

}  // namespace
}  // namespace tq::test
