// The bodies of the built-ins the number types do not give as they stand
// (see BuiltinFunctions.h).

#include "engine/BuiltinFunctions.h"

#include <gmp.h>

#include "numbers/ErrorCodes.h"
#include "numbers/NumberMeasure.h"
#include "numbers/ParserException.h"

namespace tq {

namespace {

// Supplies callbacks in the shapes the built-in table stores, mostly by adding units or an operand
// check to what the number types already do. The operators and, or and xor fetch their right
// operand here, so its absence ends in a SyntaxError before any bits are combined.
const Integer& RightOperand(const Integer* right) {
    if (right == nullptr)
        throw SyntaxError(err::kUnexpectedSymbol);
    return *right;
}

}  // namespace

Integer Trunc(const Integer& x) {
    return x;
}

Integer Frac(const Integer&) {
    return Integer(0);
}

Rational Trunc(const Rational& x) {
    Rational r;
    // Only r's numerator is written, so r must start with denominator 1. Dividing -7 by 2 gives
    // -3, where rounding down would give -4.
    mpz_tdiv_q(mpq_numref(r.Get()), mpq_numref(x.Get()), mpq_denref(x.Get()));
    // GMP sees bare integers here, so the units are copied by hand; the subtraction in Frac relies
    // on them.
    r.SetMeasure(x.GetMeasure());
    return r;
}

Rational Frac(const Rational& x) {
    // Both share x's units, so the difference keeps them.
    return x - Trunc(x);
}

Rational AbsWithUnits(const Rational& x) {
    Rational r = Abs(x);
    r.SetMeasure(x.GetMeasure());
    return r;
}

Integer OperatorAnd(const Integer& left, const Integer* right) {
    return BitAnd(left, RightOperand(right));
}

Integer OperatorOr(const Integer& left, const Integer* right) {
    return BitOr(left, RightOperand(right));
}

Integer OperatorXor(const Integer& left, const Integer* right) {
    return BitXor(left, RightOperand(right));
}

// A right operand, if there is one, is ignored.
Integer OperatorNot(const Integer& left, const Integer*) {
    return BitNot(left);
}

Real UnitOneReal(const std::u16string& unit, std::int32_t bits) {
    return Real(bits, 1, CompoundNumberMeasure(unit, 1));
}

Rational UnitOneRational(const std::u16string& unit) {
    return Rational(1, CompoundNumberMeasure(unit, 1));
}

Complex UnitOneComplex(const std::u16string& unit, std::int32_t bits) {
    return Complex(bits, 1, CompoundNumberMeasure(unit, 1));
}

}  // namespace tq
