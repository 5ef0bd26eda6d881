#pragma once
// The routines behind built-in functions, constants and units, one shape per
// signature tag and number type. A record's tag says which shape its callback
// has; each shape is its own alternative, so a callback can only be called
// with the arguments it was made for.

#include <cstdint>
#include <functional>
#include <variant>

#include "numbers/AngleMeasure.h"
#include "numbers/Complex.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

class Evaluation;

// Tag 1: reads its own argument list from the evaluation's tokens; called with
// the current token on its name, returns with it on the closing parenthesis.
template <typename Number>
using ArgumentReader = std::function<Number(Evaluation&)>;
// Tag 2 (Real, Integer, Rational).
template <typename Number>
using UnaryFunction = std::function<Number(const Number&)>;
// Tag 4 (Real, Integer, Rational).
template <typename Number>
using BinaryFunction = std::function<Number(const Number&, const Number&)>;
// Tag 8: an Integer operator written between two operands gets both; written
// as a function of one argument it gets that argument and no right operand.
using IntegerOperator = std::function<Integer(const Integer& left, const Integer* right)>;
// Tag 9 (Real) and tag 2 (Complex): one argument and the angle measure.
template <typename Number>
using AngleFunction = std::function<Number(const Number&, AngleMeasure)>;
// Tag 4 (Complex).
using ComplexBinaryFunction = std::function<Complex(const Complex&, const Complex&, AngleMeasure)>;
// Tags 3 and 5 (Complex): the branch selector picks one value.
using ComplexBranchFunction = std::function<Complex(const Complex&, AngleMeasure, BranchSelector*)>;
using ComplexBinaryBranchFunction =
    std::function<Complex(const Complex&, const Complex&, AngleMeasure, BranchSelector*)>;

using FunctionCallback =
    std::variant<std::monostate, ArgumentReader<Real>, ArgumentReader<Integer>,
                 ArgumentReader<Rational>, ArgumentReader<Complex>, UnaryFunction<Real>,
                 UnaryFunction<Integer>, UnaryFunction<Rational>, BinaryFunction<Real>,
                 BinaryFunction<Integer>, BinaryFunction<Rational>, IntegerOperator,
                 AngleFunction<Real>, AngleFunction<Complex>, ComplexBinaryFunction,
                 ComplexBranchFunction, ComplexBinaryBranchFunction>;

// A constant at a precision in bits (the form of ConstPi and ConstE).
template <typename Number>
using ConstantGetter = std::function<void(Number&, std::int32_t bits)>;
// A built-in unit's value: 1 with the unit itself as its measure.
template <typename Number>
using UnitGetter = std::function<Number(Evaluation&)>;

using ValueGetter = std::variant<std::monostate, ConstantGetter<Real>, ConstantGetter<Complex>,
                                 UnitGetter<Real>, UnitGetter<Rational>, UnitGetter<Complex>>;

}  // namespace tq
