/*
 * Exercises the record that keeps the outcome of one expression: values filed by integer key in a
 * separate cache for each number type, beside an error, the names used, a measure and the display
 * settings. Tests build a record, file values singly or over a key range, then read them back. The
 * Find calls only look for an entry, while the Get calls derive a missing one from a neighbouring
 * key and file it, so the order of reads matters within a test. Later tests cover what survives
 * clearing, copying and refilling, then the classes built on the record.
 */
#include "engine/ParserExpression.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "FakeFormulaWindow.h"
#include "engine/AutoExpression.h"
#include "engine/CFunctionExpression.h"
#include "engine/CVariableExpression.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"
#include "numbers/RealFunctions.h"
#include "resources/ExceptionText.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// GoogleTest builds a new fixture for each test, so the library member lives for exactly one test
// body and nothing filed in one test reaches the next.
class ExpressionRecordTest : public ::testing::Test {
protected:
    // Takes the value first and the digits second, the reverse of the Real constructor, which
    // wants its precision in bits. RealAtDigits(1, 14) is the number 1 held at 14 digits.
    static Real RealAtDigits(std::int32_t n, std::int32_t digits) {
        return Real(DigitsToBits(digits), n);
    }
    // The text is never evaluated here. It only gives the record something to carry, and the
    // values come from the tests themselves, so they need not equal one third.
    static ParserExpression Result(NumberType numberType) {
        return ParserExpression(FormulaWindowRef(), 1, 2, EXPRESSION_RESULT, numberType,
                                ParserString(u"1/3", 2), 10, kNotationDecimal, ANGLE_RADIANS);
    }

    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
};

// A missing precision is derived from the nearest higher key, else from the
// highest one, and is filed for the next read.
struct HigherKeyCase {
    std::int32_t asked;
    std::int32_t value;  // which filed value it came from
};
// The test files 1 under key 13 and 2 under key 20. Asking for 10 finds 13 as the nearest higher
// key and gives 1; 14 and 15 find 20 and give 2; 25 lies above both, so the highest key, 20,
// supplies the 2. 13 and 20 are direct hits.
const HigherKeyCase kHigherKeyCases[] = {{13, 1}, {10, 1}, {14, 2}, {15, 2}, {20, 2}, {25, 2}};

// One test per row of a table of cases.
class ExpressionRecordRowsTest : public ExpressionRecordTest,
                                 public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ExpressionRecordRowsTest, RealReadDerivesFromTheNextHigherKey) {
    // The parameter is an index into the table, not the row itself.
    const HigherKeyCase& c = kHigherKeyCases[GetParam()];
    SCOPED_TRACE(c.asked);
    ParserExpression record = Result(NUMBER_TYPE_REAL);
    // Small whole numbers serve as markers: they are exact at each precision used here, so the
    // value read back shows which entry it came from, with no rounding to allow for.
    record.SetRealValue(13, RealAtDigits(1, 13));
    record.SetRealValue(20, RealAtDigits(2, 20));
    const Real got = record.GetRealValue(c.asked);
    EXPECT_TRUE(got == c.value);
    EXPECT_EQ(got.GetPrecisionDigits(), c.asked);
    // The Get call above must have left an entry under the asked key. The Find call does not
    // derive anything, so it would return null had the value only been computed and handed back.
    ASSERT_NE(record.FindRealValue(c.asked), nullptr);
    EXPECT_EQ(record.FindRealValue(c.asked)->GetPrecisionDigits(), c.asked);
}

// Each table row becomes a test of its own, so one failing precision does not hide the others.
INSTANTIATE_TEST_SUITE_P(Cases, ExpressionRecordRowsTest, test::Rows(kHigherKeyCases),
                         test::RowNames(kHigherKeyCases, [](const HigherKeyCase& c) {
                             return "asked " + std::to_string(c.asked);
                         }));

TEST_F(ExpressionRecordTest, RealRangeStoreLowersOneDigitPerKey) {
    ParserExpression record = Result(NUMBER_TYPE_REAL);
    // One third has no finite binary form, so each loss of precision changes the value. A whole
    // number would compare equal at 13 and 14 digits and prove nothing.
    const Real third = RealAtDigits(1, 14) / 3;
    record.StoreRealRange(13, 14, third);
    EXPECT_TRUE(record.IsDone());
    EXPECT_FALSE(record.IsFailed());
    ASSERT_NE(record.FindRealValue(14), nullptr);
    ASSERT_NE(record.FindRealValue(13), nullptr);
    // The store fills the given range and no more; key 12 appears only once it is read, further
    // down.
    EXPECT_EQ(record.FindRealValue(12), nullptr);
    EXPECT_EQ(record.FindRealValue(14)->GetPrecisionDigits(), 14);
    EXPECT_EQ(record.FindRealValue(13)->GetPrecisionDigits(), 13);
    EXPECT_FALSE(*record.FindRealValue(13) == third);

    // Mark the 13 entry to see that a read of 12 starts from it.
    record.SetRealValue(13, RealAtDigits(7, 13));
    // With 7 at key 13 and a third still at key 14, an answer of 7 shows that the nearest higher
    // key is used and not the top of the range.
    EXPECT_TRUE(record.GetRealValue(12) == 7);
    EXPECT_NE(record.FindRealValue(12), nullptr);
}

// A store that would change nothing is told apart from one that would: the
// value at the top, each key below taken off one top, no key missing.
TEST_F(ExpressionRecordTest, RealRangeHeldOnlyWhereAStoreWouldChangeNothing) {
    // Equality of value is not enough, because the same number at two precisions compares equal.
    // The bit count is checked too, so an entry of the wrong length is not taken for the right
    // one.
    const auto same = [](const Real& a, const Real& b) {
        return a.GetPrecisionBits() == b.GetPrecisionBits() && a == b;
    };
    const Real third = RealAtDigits(1, 20) / 3;
    const Real finer = RealAtDigits(1, 30) / 3;
    ParserExpression record = Result(NUMBER_TYPE_REAL);
    // An empty record holds no range, since a store would add each key.
    EXPECT_FALSE(record.HoldsRealRange(13, 20, third, same));
    record.StoreRealRange(13, 20, third);
    EXPECT_TRUE(record.HoldsRealRange(13, 20, third, same));
    EXPECT_TRUE(record.HoldsRealRange(15, 20, third, same));
    // Three separate reasons to refuse follow: key 12 is missing, the value at the top differs,
    // and the same quotient at 30 digits does not match the 20-digit entry.
    EXPECT_FALSE(record.HoldsRealRange(12, 20, third, same));
    EXPECT_FALSE(record.HoldsRealRange(13, 20, RealAtDigits(2, 20) / 3, same));
    EXPECT_FALSE(record.HoldsRealRange(13, 20, finer, same));
    // Below the top, its own shorter value.
    EXPECT_TRUE(record.HoldsRealRange(13, 19, record.GetRealValue(19), same));

    // Under a more precise value's range, its own value at the lower top.
    record.StoreRealRange(13, 30, finer);
    // The value is read from the record and not taken from third, because the entry at 20 was
    // reached by lowering the 30-digit value step by step, which need not round as a direct
    // division at 20 digits does.
    EXPECT_TRUE(record.HoldsRealRange(13, 20, record.GetRealValue(20), same));
    EXPECT_TRUE(record.HoldsRealRange(13, 30, finer, same));
    // The top entry now has 30 digits, so the 20-digit quotient no longer matches it, although it
    // was the value stored first.
    EXPECT_FALSE(record.HoldsRealRange(13, 30, third, same));

    // Replacing one entry breaks the chain at that key: 16 is no longer the lowered form of 17. A
    // range starting at 13 crosses the break and is refused, while one starting at 17 stays above
    // it and still holds.
    record.SetRealValue(16, RealAtDigits(7, 16));
    EXPECT_FALSE(record.HoldsRealRange(13, 30, finer, same));
    EXPECT_TRUE(record.HoldsRealRange(17, 30, finer, same));
    // The range 17 to 30 was held a moment ago, so the error alone turns the answer. Filing a
    // value takes a failure away, so a store here would change the record even if its numbers
    // matched.
    record.SetError(SyntaxError(err::kUnexpectedSymbol, 1, 2), 3);
    EXPECT_FALSE(record.HoldsRealRange(17, 30, finer, same));
}

TEST_F(ExpressionRecordTest, ComplexValuesRangeStoreLowersEveryValue) {
    ParserExpression record = Result(NUMBER_TYPE_COMPLEX);
    ComplexList values;
    values.Add(Complex(DigitsToBits(16), 1, 2));
    values.Add(Complex(DigitsToBits(16), -1, 0));
    record.StoreComplexValuesRange(14, 16, values);
    for (std::int32_t key = 14; key <= 16; ++key) {
        const ComplexList* filed = record.FindComplexValues(key);
        ASSERT_NE(filed, nullptr) << key;
        EXPECT_EQ(filed->GetCount(), 2);
        // The second element is checked so that lowering only the first value of the list would be
        // noticed.
        EXPECT_EQ(filed->GetAt(1).GetPrecisionDigits(), key);
    }
    // Key 20 lies above the highest filed key, 16, so the list is derived from that entry and its
    // values are raised to 20 digits.
    EXPECT_EQ(record.GetComplexValues(20).GetAt(0).GetPrecisionDigits(), 20);
}

TEST_F(ExpressionRecordTest, ExactRangeStoreFilesEveryKeyUnchanged) {
    ParserExpression record = Result(NUMBER_TYPE_INTEGER);
    // For exact types the key does not shorten the value: 42 is filed as it is under 3, 4 and 5.
    record.StoreIntegerRange(3, 5, Integer(42));
    for (std::int32_t key : {3, 4, 5})
        EXPECT_TRUE(record.FindIntegerValue(key) && *record.FindIntegerValue(key) == 42) << key;
    EXPECT_EQ(record.FindIntegerValue(2), nullptr);
    // Exact caches follow the same read rule as real ones: key 2 is missing, so the value comes
    // from a higher key and is then filed under 2.
    EXPECT_TRUE(record.GetIntegerValue(2) == 42);
    EXPECT_NE(record.FindIntegerValue(2), nullptr);
}

// An exact result whose precision field is -1 ends with an empty key range;
// the record must not be marked done with nothing in it to read.
TEST_F(ExpressionRecordTest, InvertedExactRangeStillFilesTheValue) {
    ParserExpression integer = Result(NUMBER_TYPE_INTEGER);
    // A plain loop from 0 up to -1 would run no step and file nothing. Both ends of the range must
    // be readable afterwards.
    integer.StoreIntegerRange(0, -1, Integer(9));
    EXPECT_TRUE(integer.IsDone());
    ASSERT_NE(integer.FindIntegerValue(0), nullptr);
    ASSERT_NE(integer.FindIntegerValue(-1), nullptr);
    EXPECT_TRUE(integer.GetIntegerValue(0) == 9);

    ParserExpression rational = Result(NUMBER_TYPE_RATIONAL);
    rational.StoreRationalRange(0, -1, Rational(u"3/4"));
    EXPECT_TRUE(rational.IsDone());
    ASSERT_NE(rational.FindRationalValue(0), nullptr);
    EXPECT_EQ(rational.GetRationalValue(0).ToText(), u"3/4");
}

TEST_F(ExpressionRecordTest, ReadingAnEmptyCacheIsRefused) {
    ParserExpression record = Result(NUMBER_TYPE_REAL);
    // With no entry to derive from, a read throws and does not return a default. The integer and
    // complex reads on a real record show that this holds for each of these caches, whatever the
    // record's number type.
    EXPECT_THROW(record.GetRealValue(10), std::out_of_range);
    EXPECT_THROW(record.GetIntegerValue(0), std::out_of_range);
    EXPECT_THROW(record.GetComplexValues(10), std::out_of_range);
}

TEST_F(ExpressionRecordTest, ErrorsAndValuesReplaceEachOther) {
    ParserExpression record = Result(NUMBER_TYPE_REAL);
    EXPECT_FALSE(record.IsDone());
    record.SetError(SyntaxError(err::kUnexpectedSymbol, 1, 2), 3);
    // Done means that an outcome exists, be it a value or an error. A caller must also ask
    // IsFailed before it reads a value.
    EXPECT_TRUE(record.IsDone());
    EXPECT_TRUE(record.IsFailed());
    EXPECT_EQ(record.GetError().Code(), err::kUnexpectedSymbol);
    EXPECT_EQ(MessageOf(record.GetError()), u"Unexpected symbol");
    EXPECT_EQ(record.GetError().Key(), (ExpressionKey{1, 2}));
    EXPECT_EQ(record.GetErrorPosition(), 3);

    // Filing a value drops the failure but leaves the record done.
    record.SetRealValue(10, RealAtDigits(1, 10));
    EXPECT_TRUE(record.IsDone());
    EXPECT_FALSE(record.IsFailed());

    // A failure known only by its text keeps it.
    record.SetError(ArgumentError(u"x is no parameter"), 0);
    // An error built from text alone has no code of its own and reports -1, so its message is the
    // only thing that tells it from another such error.
    EXPECT_EQ(record.GetError().Code(), -1);
    EXPECT_EQ(MessageOf(record.GetError()), u"x is no parameter");
}

TEST_F(ExpressionRecordTest, ClearKeepsWhatAResultNodeStillShows) {
    test::FakeFormulaWindow window;
    // The settings are chosen to differ from what Clear leaves behind, so a field that was not
    // reset shows up below.
    ParserExpression record(window.Ref(), 1, 2, EXPRESSION_RESULT, NUMBER_TYPE_COMPLEX,
                            ParserString(u"x", 2), 10, kNotationHex, ANGLE_DEGREES);
    record.AddUsedName(u"x");
    record.SetMeasureCategory(u"Default");
    record.SetMeasure(CompoundNumberMeasure(u"m", 1));
    ComplexList list;
    list.Add(Complex(DigitsToBits(10), 1));
    record.SetComplexValues(10, list);
    record.SetComplexValue(10, Complex(DigitsToBits(10), 1));
    // The error comes after the values because filing a value removes the failed state. In the
    // other order there would be no failure for Clear to reset.
    record.SetError(MathException(err::kOutOfRange), 0);
    record.SetErrorNode(2);

    const ParserExpression copy = record;
    record.Clear();
    EXPECT_FALSE(record.GetWindow());
    EXPECT_TRUE(record.GetKey().IsNone());
    EXPECT_EQ(record.GetKind(), EXPRESSION_RESULT);
    EXPECT_EQ(record.GetNumberType(), NUMBER_TYPE_NONE);
    EXPECT_EQ(record.GetText().GetLength(), 0);
    EXPECT_EQ(record.GetPrecision(), -1);
    EXPECT_EQ(record.GetNotation(), 2);
    EXPECT_EQ(record.GetAngleMeasure(), 0);
    EXPECT_FALSE(record.IsDone());
    EXPECT_FALSE(record.IsFailed());
    EXPECT_EQ(record.GetErrorNode(), -1);
    EXPECT_EQ(record.GetErrorPosition(), -1);
    // The single complex value is dropped, while the list of complex values filed under the same
    // key stays, as checked below. The two are separate caches and Clear treats them differently.
    EXPECT_EQ(record.FindComplexValue(10), nullptr);
    // Left as they were:
    EXPECT_TRUE(record.UsesName(u"x"));
    EXPECT_EQ(record.GetMeasureCategory(), u"Default");
    EXPECT_EQ(record.GetMeasure(), CompoundNumberMeasure(u"m", 1));
    EXPECT_NE(record.FindComplexValues(10), nullptr);
    // The old error can still be read although IsFailed is now false, so GetError alone does not
    // tell whether the record has failed.
    EXPECT_EQ(record.GetError().Code(), err::kOutOfRange);

    // The copy taken before kept everything.
    EXPECT_EQ(copy.GetWindow(), window.Ref());
    EXPECT_EQ(copy.GetMeasure(), CompoundNumberMeasure(u"m", 1));
    EXPECT_EQ(copy.GetMeasureCategory(), u"Default");
    EXPECT_NE(copy.FindComplexValues(10), nullptr);
    EXPECT_NE(copy.FindComplexValue(10), nullptr);
    EXPECT_TRUE(copy.UsesName(u"x"));
}

// A record filled again from a submission of the same text ends as a copy
// of the submission would: every value, the error, the names and the measure
// of the evaluation before are gone, whatever of them the submission holds.
TEST_F(ExpressionRecordTest, FilledAgainFromTheSameTextAsACopyWouldBe) {
    test::FakeFormulaWindow window;
    // Builds the same fully used record on each call, so both ways of refilling start from equal
    // states. Its settings differ from those of the submission: precision 10 against 12, decimal
    // against hex, radians against degrees.
    const auto evaluated = [&] {
        ParserExpression record(window.Ref(), 1, 2, EXPRESSION_RESULT, NUMBER_TYPE_RATIONAL,
                                ParserString(u"x", 2), 10, kNotationDecimal, ANGLE_RADIANS);
        record.AddUsedName(u"x");
        record.SetMeasureCategory(u"Default");
        record.SetMeasure(CompoundNumberMeasure(u"m", 1));
        Rational three;
        three = 3;
        record.SetRationalValue(0, three);
        record.SetIntegerValue(0, Integer(3));
        record.StoreRealRange(8, 10, RealAtDigits(3, 10));
        record.SetError(MathException(err::kOutOfRange), 4);
        record.SetErrorNode(2);
        return record;
    };
    const ParserExpression fresh(window.Ref(), 1, 2, EXPRESSION_RESULT, NUMBER_TYPE_RATIONAL,
                                 ParserString(u"x", 2), 12, kNotationHex, ANGLE_DEGREES);
    // This second submission brings its own integer under key 0, where the old record holds 3, and
    // its own name. It checks that such content replaces the old and is not merged with it.
    ParserExpression withValues = fresh;
    withValues.SetIntegerValue(0, Integer(7));
    withValues.AddUsedName(u"y");

    // A braced list in a range-for needs one element type. fresh is const and withValues is not,
    // so as_const makes both pointers point to const.
    for (const ParserExpression* submitted : {&fresh, &std::as_const(withValues)}) {
        ParserExpression again = evaluated();
        // The text of both records is x with the same position argument, which is the condition
        // the method's name states. Plain assignment below is the yardstick, and both results must
        // pass the same checks.
        again.AssignSameText(*submitted);
        ParserExpression copied = evaluated();
        copied = *submitted;
        for (const ParserExpression* record : {&again, &copied}) {
            EXPECT_EQ(record->GetPrecision(), 12);
            EXPECT_EQ(record->GetNotation(), kNotationHex);
            EXPECT_EQ(record->GetAngleMeasure(), ANGLE_DEGREES);
            EXPECT_EQ(record->GetText(), ParserString(u"x", 2));
            // Only the submission with a filed integer counts as done; the old record's done state
            // must not carry over.
            EXPECT_EQ(record->IsDone(), submitted == &withValues);
            EXPECT_FALSE(record->IsFailed());
            EXPECT_TRUE(record->GetError().IsNone());
            EXPECT_EQ(record->GetErrorNode(), -1);
            EXPECT_EQ(record->GetErrorPosition(), -1);
            EXPECT_EQ(record->GetMeasureCategory(), u"");
            EXPECT_EQ(record->GetMeasure(), CompoundNumberMeasure());
            EXPECT_EQ(record->GetNamesUsed(), submitted->GetNamesUsed());
            EXPECT_EQ(record->FindRationalValue(0), nullptr);
            EXPECT_EQ(record->FindRealValue(10), nullptr);
            EXPECT_EQ(record->FindRealValue(8), nullptr);
            const Integer* integer = record->FindIntegerValue(0);
            // Presence is settled first, so the value is compared only where an entry exists: 7
            // from the submission, never the 3 from before.
            ASSERT_EQ(integer != nullptr, submitted == &withValues);
            if (integer != nullptr) {
                EXPECT_TRUE(*integer == 7);
            }
        }
    }
}

// A cache emptied keeps a node for the next value: values filed after it, at
// one key or over a range, read as in a new cache, and a copy taken before
// keeps its own.
TEST_F(ExpressionRecordTest, ValuesFiledAfterTheCachesWereEmptied) {
    const Real third = RealAtDigits(1, 14) / 3;
    ParserExpression record = Result(NUMBER_TYPE_REAL);
    record.StoreRealRange(12, 14, third);
    record.SetIntegerValue(0, Integer(5));
    // Taken while the caches are full. It must keep these values through all the emptying and
    // refilling that follows.
    const ParserExpression before = record;
    // Built separately from the same input, so the copy can be compared at the end with values
    // that never passed through the reused record.
    ParserExpression reference = Result(NUMBER_TYPE_REAL);
    reference.StoreRealRange(12, 14, third);
    // The ranges move up with each round, 9 to 11, then 10 to 12, then 11 to 13, so entries are
    // filed under keys other than those used before, after each emptying.
    for (std::int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        record.ClearValueCaches();
        EXPECT_EQ(record.FindRealValue(14), nullptr);
        EXPECT_EQ(record.FindIntegerValue(0), nullptr);
        const Real twoThirds = RealAtDigits(2, 11 + round) / 3;
        record.SetIntegerValue(0, Integer(6 + round));
        record.StoreRealRange(9 + round, 11 + round, twoThirds);
        // A new record given the same store supplies the expected values, so any trace of earlier
        // use in the refilled caches shows as a difference.
        ParserExpression unused = Result(NUMBER_TYPE_REAL);
        unused.StoreRealRange(9 + round, 11 + round, twoThirds);
        ASSERT_NE(record.FindIntegerValue(0), nullptr);
        EXPECT_TRUE(*record.FindIntegerValue(0) == 6 + round);
        // The key just above the new top must be absent. In round 0 this is 12, which the first
        // store had filled.
        EXPECT_EQ(record.FindRealValue(12 + round), nullptr);
        for (std::int32_t k = 9 + round; k <= 11 + round; ++k) {
            ASSERT_NE(record.FindRealValue(k), nullptr) << k;
            const Real& filed = *record.FindRealValue(k);
            EXPECT_EQ(filed.GetPrecisionDigits(), k);
            // mpfr_equal_p compares values and not precisions, so the digits are checked
            // separately on the line before.
            EXPECT_TRUE(mpfr_equal_p(filed.Mpfr(), unused.FindRealValue(k)->Mpfr()) != 0);
        }
    }
    ASSERT_NE(before.FindIntegerValue(0), nullptr);
    // The refilled record went on to hold 6, 7 and 8 under this key. Had the copy shared a reused
    // node, it would read one of those and not 5.
    EXPECT_TRUE(*before.FindIntegerValue(0) == 5);
    ASSERT_NE(before.FindRealValue(13), nullptr);
    EXPECT_EQ(before.FindRealValue(13)->GetPrecisionDigits(), 13);
    EXPECT_TRUE(
        mpfr_equal_p(before.FindRealValue(13)->Mpfr(), reference.FindRealValue(13)->Mpfr()) != 0);
}

TEST_F(ExpressionRecordTest, TypedRecordsOfAnAutomaticResult) {
    // Each result type has its own parameters, and they are given different values, such as 12 and
    // degrees for real but 8 and grads for complex, so a mix-up between types is visible.
    RealResultTypeParams real;
    real.SetPrecisionAndAngle(12, ANGLE_DEGREES);
    IntegerResultTypeParams integer;
    integer.SetNotation(kNotationHex);
    ComplexResultTypeParams complex;
    complex.SetPrecisionAndAngle(8, ANGLE_GRADS);
    AutoExpression automatic(FormulaWindowRef(), 4, 9, EXPRESSION_RESULT, ParserString(u"2", 9),
                             real, integer, RationalResultTypeParams(), complex);
    EXPECT_EQ(automatic.GetNumberType(), NUMBER_TYPE_AUTO);
    EXPECT_EQ(automatic.GetLastType(), 0);

    struct Case {
        std::int32_t code;
        std::int32_t numberType, precision, notation, angle;
    };
    // Settings that a type does not take from its parameters come out fixed: integer and rational
    // have precision 0 and angle 0, and only the integer row shows the hex notation.
    const Case cases[] = {
        {RESULT_TYPE_REAL, NUMBER_TYPE_REAL, 12, 2, ANGLE_DEGREES},
        {RESULT_TYPE_INTEGER, NUMBER_TYPE_INTEGER, 0, kNotationHex, 0},
        {RESULT_TYPE_RATIONAL, NUMBER_TYPE_RATIONAL, 0, 2, 0},
        {RESULT_TYPE_COMPLEX, NUMBER_TYPE_COMPLEX, 8, 2, ANGLE_GRADS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The call also changes the automatic record: it remembers the code as its last type,
        // which was 0 before the first call. The key and the text pass to the typed record
        // unchanged.
        const ParserExpression typed = automatic.MakeTypedExpression(c.code);
        EXPECT_EQ(automatic.GetLastType(), c.code);
        EXPECT_EQ(typed.GetNumberType(), c.numberType);
        EXPECT_EQ(typed.GetPrecision(), c.precision);
        EXPECT_EQ(typed.GetNotation(), c.notation);
        EXPECT_EQ(typed.GetAngleMeasure(), c.angle);
        EXPECT_EQ(typed.GetKey(), (ExpressionKey{4, 9}));
        EXPECT_EQ(typed.GetText(), ParserString(u"2", 9));
    }
}

TEST_F(ExpressionRecordTest, FormulaPositions) {
    test::FakeFormulaWindow window;
    window.Place(3, -2);
    const ParserExpression placed(window.Ref(), 3, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE,
                                  ParserString(), -1, kNotationDecimal, ANGLE_RADIANS);
    const ParserExpression unknown(window.Ref(), 4, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE,
                                   ParserString(), -1, kNotationDecimal, ANGLE_RADIANS);
    EXPECT_EQ(placed.GetFormulaPosition(), -2);
    // Only formula 3 was placed in the window, so formula 4 reads as 0. A result of 0 therefore
    // does not prove that the formula was found.
    EXPECT_EQ(unknown.GetFormulaPosition(), 0);

    // Built-ins lie at 0 and never ask their window.
    window.SetQueryLimit(0);
    // The built-ins receive a real window reference, so the position 0 does not come from lacking
    // one.
    const CFunctionExpression builtin = CFunctionExpression::Builtin(
        window.Ref(), NUMBER_TYPE_REAL, u"sin", SIGNATURE_ONE_ARGUMENT_ANGLE, {});
    const CVariableExpression constant = CVariableExpression::BuiltinConstant(
        window.Ref(), NUMBER_TYPE_REAL, u"pi", ParserString(),
        ConstantGetter<Real>([](Real& r, std::int32_t bits) { ConstPi(r, bits); }));
    EXPECT_EQ(builtin.GetFormulaPosition(), 0);
    EXPECT_EQ(constant.GetFormulaPosition(), 0);
    EXPECT_EQ(window.Queries(), 0);
}

TEST_F(ExpressionRecordTest, UserFunctionStartsWithItsParametersAsNamesUsed) {
    const CFunctionExpression f =
        CFunctionExpression::UserFunction(FormulaWindowRef(), 1, 2, ParserString(u"f", 2), u"g",
                                          u"", ParserString(u"a*b+a", 3), {u"a", u"b", u"a"});
    EXPECT_EQ(f.GetKind(), EXPRESSION_USER_FUNCTION);
    EXPECT_EQ(f.GetNumberType(), NUMBER_TYPE_NONE);
    EXPECT_EQ(f.GetNameText(), u"f");
    // The repeated parameter a is listed once, and the names keep the order of their first
    // appearance.
    EXPECT_EQ(f.GetNamesUsed(), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_TRUE(f.HasNameOrAlias(u"g"));
    EXPECT_FALSE(f.HasNameOrAlias(u""));
}

TEST_F(ExpressionRecordTest, ClonesKeepTheirClass) {
    const CVariableExpression unit = CVariableExpression::UserUnit(
        FormulaWindowRef(), 1, 2, EXPRESSION_USER_UNIT, NUMBER_TYPE_NONE, ParserString(u"km", 2),
        u"", ParserString(u"Length", 2), ParserString(u"1000*m", 3));
    // The clone is made and held through the base class. Copying only the base part would lose the
    // name and category, and the dynamic_cast below would then give null.
    const std::unique_ptr<ParserExpression> clone = unit.Clone();
    const auto* copy = dynamic_cast<const CVariableExpression*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNameText(), u"km");
    EXPECT_EQ(copy->GetCategory(), u"Length");
    EXPECT_EQ(copy->GetText().GetText(), u"1000*m");
}

}  // namespace
}  // namespace tq
