/*
 * Checks the result records of the four types and the way SettingsValues looks them up and
 * reorders them by OrderPos. The first test works on records of its own, while the others share a
 * fixture that spreads the positions 0 to 3 over the records of one SettingsValues. Each of those
 * then swaps or overwrites positions and reads them back through GetParamsAtOrder or the fixture's
 * Positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "settings/ResultTypeParams.h"
#include "settings/SettingsValues.h"

namespace tq {
namespace {

TEST(ResultTypeParams, DisplayOnlyRealRecordHasNoTypeAndSettersTouchOnlyTheirFields) {
    RealResultTypeParams display(7, 4, 1, 1);
    EXPECT_EQ(display.Type, 0);
    EXPECT_EQ(display.AutoUse, 0);
    EXPECT_EQ(display.OrderPos, 0);
    EXPECT_EQ(display.Precision, 7);
    EXPECT_EQ(display.ExpCount, 4);
    EXPECT_EQ(display.AngleMeasure, 1);
    EXPECT_EQ(display.ShowMeasure, 1);

    // The copy is taken before the setter runs and gets the two new values by hand, so one
    // comparison also catches a setter that changes another compared field.
    RealResultTypeParams expected = display;
    display.SetPrecisionAndAngle(30, 2);
    expected.Precision = 30;
    expected.AngleMeasure = 2;
    EXPECT_EQ(display, expected);

    ComplexResultTypeParams complex;
    // Set beforehand so that the comparison shows the setter leaving it alone.
    complex.ComplexForm = 2;
    ComplexResultTypeParams complexExpected = complex;
    complex.SetPrecisionAndAngle(12, 1);
    complexExpected.Precision = 12;
    complexExpected.AngleMeasure = 1;
    EXPECT_EQ(complex, complexExpected);

    IntegerResultTypeParams integer;
    integer.SetNotation(3);
    EXPECT_EQ(integer.Notation, 3);
    EXPECT_EQ(integer.ShowMeasure, 1);
}

class OrderTest : public ::testing::Test {
protected:
    OrderTest() {
        // Set here rather than left to the defaults, since the tests count on this exact start.
        values_.RealParams.OrderPos = 0;
        values_.IntegerParams.OrderPos = 1;
        values_.RationalParams.OrderPos = 2;
        values_.ComplexParams.OrderPos = 3;
    }
    // The index stands for the type (real, integer, rational, complex) and the value for its
    // position: {0, 1, 3, 2} means rational at 3 and complex at 2.
    std::array<std::int32_t, 4> Positions() const {
        return {values_.RealParams.OrderPos, values_.IntegerParams.OrderPos,
                values_.RationalParams.OrderPos, values_.ComplexParams.OrderPos};
    }
    SettingsValues values_;
};

TEST_F(OrderTest, ParamsAtOrderFindsTheRecordHoldingThePosition) {
    const std::int32_t types[] = {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_RATIONAL,
                                  RESULT_TYPE_COMPLEX};
    for (std::int32_t position = 0; position < 4; ++position) {
        ResultTypeParamsHeader* record = values_.GetParamsAtOrder(position);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Type, types[position]);
    }
    // A position that no record holds gives null, so a caller has to check before using the
    // pointer.
    EXPECT_EQ(values_.GetParamsAtOrder(4), nullptr);
    EXPECT_EQ(values_.GetParamsAtOrder(-1), nullptr);

    // Through the pointer the dialog switches a type on or off.
    values_.GetParamsAtOrder(2)->AutoUse = 1;
    EXPECT_EQ(values_.RationalParams.AutoUse, 1);
}

TEST_F(OrderTest, TwoRecordsWithOnePositionAnswerInTypeOrder) {
    // Integer and complex now both hold 1 and the integer record answers. Once integer moves to 3,
    // complex is the only one left at 1.
    values_.ComplexParams.OrderPos = 1;
    EXPECT_EQ(values_.GetParamsAtOrder(1)->Type, RESULT_TYPE_INTEGER);
    values_.IntegerParams.OrderPos = 3;
    EXPECT_EQ(values_.GetParamsAtOrder(1)->Type, RESULT_TYPE_COMPLEX);
}

TEST_F(OrderTest, SwapExchangesExactlyTheTwoPositions) {
    values_.SwapOrderPos(2, 3);
    EXPECT_EQ(Positions(), (std::array<std::int32_t, 4>{0, 1, 3, 2}));
    // The arguments may come in descending order: integer holds 1 and real holds 0, so they trade
    // places.
    values_.SwapOrderPos(1, 0);
    EXPECT_EQ(Positions(), (std::array<std::int32_t, 4>{1, 0, 3, 2}));
}

TEST_F(OrderTest, AnySequenceOfSwapsKeepsEveryPositionOnce) {
    // Every neighbour move the dialog offers, in an order that visits many
    // permutations.
    const std::pair<int, int> moves[] = {{0, 1}, {1, 2}, {2, 3}, {1, 2}, {0, 1}, {2, 3},
                                         {2, 1}, {3, 2}, {1, 0}, {2, 3}, {0, 1}, {1, 2}};
    for (auto [a, b] : moves) {
        values_.SwapOrderPos(a, b);
        auto positions = Positions();
        // Sorting drops who holds what and leaves only which positions are held; a duplicate or a
        // gap would show at once.
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(positions, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
    }
}

TEST_F(OrderTest, SwapWithAnUnheldPositionMovesTheOtherRecordOnly) {
    // Complex holds 3 and nothing holds 7, so complex moves to 7 and 3 is left unheld. Of 5 and 6
    // neither is held, so the second call changes nothing.
    values_.SwapOrderPos(3, 7);
    EXPECT_EQ(Positions(), (std::array<std::int32_t, 4>{0, 1, 2, 7}));
    values_.SwapOrderPos(5, 6);
    EXPECT_EQ(Positions(), (std::array<std::int32_t, 4>{0, 1, 2, 7}));
}

}  // namespace
}  // namespace tq
