#pragma once
// The bodies of the built-ins that the number types do not give as they
// stand: Integer and Rational truncation and fractional part, the Rational
// absolute value that keeps its units, the Integer operators in their two
// written forms, and the value of a built-in unit.

#include <cstdint>
#include <string>

#include "numbers/Complex.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

// An Integer is whole: its truncation is itself, its fractional part 0.
Integer Trunc(const Integer& x);
Integer Frac(const Integer& x);
// Toward zero, and the rest x - Trunc(x) with x's sign; both keep x's units.
Rational Trunc(const Rational& x);
Rational Frac(const Rational& x);
// |x| with x's units.
Rational AbsWithUnits(const Rational& x);

// The Integer operators. Between two operands they combine both; written as
// a function of one argument there is no right operand: and, or and xor then
// fail with SyntaxError 154, and not complements its left or only operand.
Integer OperatorAnd(const Integer& left, const Integer* right);
Integer OperatorOr(const Integer& left, const Integer* right);
Integer OperatorXor(const Integer& left, const Integer* right);
Integer OperatorNot(const Integer& left, const Integer* right);

// The value of a built-in unit: 1 whose measure is the unit itself to the
// power 1 (both parts of the Complex carry it).
Real UnitOneReal(const std::u16string& unit, std::int32_t bits);
Rational UnitOneRational(const std::u16string& unit);
Complex UnitOneComplex(const std::u16string& unit, std::int32_t bits);

}  // namespace tq
