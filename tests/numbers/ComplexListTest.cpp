/*
 * Tests the list that holds complex values: search by value and unit, division of all elements,
 * precision changes, copying and bounds. Failures of the arithmetic are read as codes through
 * ThrownCode, while a bad index shows as std::out_of_range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "numbers/ComplexList.h"
#include "numbers/Precision.h"
#include "numbers/ThrownCode.h"

namespace tq {
namespace {

using test::ThrownCode;

TEST(ComplexListTest, FindComparesBothPartsAndUnits) {
    const CompoundNumberMeasure metre(u"m", 1);
    ComplexList list;
    EXPECT_EQ(list.Find(Complex(53, 1)), -1);
    list.Add(Complex(53, 1, 2));
    list.Add(Complex(53, 1, -2));
    list.Add(Complex(53, 3, metre));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(Complex(53, 1, -2)), 1);
    // The same value at another precision is the same value.
    EXPECT_EQ(list.Find(Complex(200, 1, 2)), 0);
    // A plain 3 does not match 3 m, although the numbers agree.
    EXPECT_EQ(list.Find(Complex(53, 3)), -1);
    EXPECT_EQ(list.Find(Complex(53, 3, metre)), 2);
    // Searching for NaN fails; it does not return -1 like an absent value.
    EXPECT_EQ(ThrownCode([&] { list.Find(Complex(Real(53, std::nan("")), Real(53))); }), 157);
}

TEST(ComplexListTest, DivideAllIsAllOrNothing) {
    ComplexList list;
    list.Add(Complex(53, 4, 2));
    list.Add(Complex(53, -6));
    list.DivideAll(Complex(53, 2));
    EXPECT_EQ(mpfr_cmp_si(list.GetAt(0).RealPart().Mpfr(), 2), 0);
    EXPECT_EQ(mpfr_cmp_si(list.GetAt(0).ImagPart().Mpfr(), 1), 0);
    EXPECT_EQ(mpfr_cmp_si(list.GetAt(1).RealPart().Mpfr(), -3), 0);
    EXPECT_EQ(ThrownCode([&] { list.DivideAll(Complex(53)); }), 157);
    // Still -3 from the first division, so the failed one changed nothing here.
    EXPECT_EQ(mpfr_cmp_si(list.GetAt(1).RealPart().Mpfr(), -3), 0);
}

TEST(ComplexListTest, PrecisionOfTheElements) {
    ComplexList list;
    list.Add(Complex(Real(DigitsToBits(10), 1), Real(DigitsToBits(20), 2)));
    list.Add(Complex(Real(DigitsToBits(30), 3), Real(DigitsToBits(5), 4)));
    // Both answers come from the first element: its lower precision in digits, its higher one in
    // bits.
    EXPECT_EQ(list.GetPrecisionDigits(), 10);
    EXPECT_EQ(list.GetPrecisionBits(), DigitsToBits(20));
    list.IncreasePrecisionDigit();
    EXPECT_EQ(list.GetAt(0).RealPart().GetPrecisionDigits(), 11);
    // This part had 30 digits. The step counts from the element's lower precision, 5, and sets 6.
    EXPECT_EQ(list.GetAt(1).RealPart().GetPrecisionDigits(), 6);
    list.DecreasePrecisionDigit();
    EXPECT_EQ(list.GetAt(1).ImagPart().GetPrecisionDigits(), 5);
    list.LimitPrecisionDigits(8);
    EXPECT_EQ(list.GetAt(0).RealPart().GetPrecisionDigits(), 8);
    // The limit only lowers: 5 digits stay 5.
    EXPECT_EQ(list.GetAt(1).ImagPart().GetPrecisionDigits(), 5);
    list.SetPrecisionDigits(12);
    EXPECT_EQ(list.GetAt(1).ImagPart().GetPrecisionDigits(), 12);
}

TEST(ComplexListTest, CopiesAndBounds) {
    ComplexList list;
    list.Add(Complex(53, 7));
    ComplexList copy = list;
    copy.Add(Complex(53, 8));
    EXPECT_EQ(list.GetCount(), 1);
    // Assigning a list to itself must keep its two elements.
    const ComplexList& self = copy;
    copy = self;
    EXPECT_EQ(copy.GetCount(), 2);
    list = copy;
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_THROW(list.GetAt(2), std::out_of_range);
    EXPECT_THROW(list.GetAt(-1), std::out_of_range);
    // An empty list has no first element to ask.
    EXPECT_THROW(ComplexList().GetPrecisionBits(), std::out_of_range);
}

}  // namespace
}  // namespace tq
