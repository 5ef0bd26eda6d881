#pragma once
// What the engine's grammar needs to know about each number type: its type
// code, whether it is a floating type (made at the working precision, with
// guard digits) and whether it carries units, and how a number text is read.

#include <string_view>

#include "engine/ExpressionTypes.h"
#include "numbers/Complex.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

template <typename Number>
struct EngineNumber;

template <>
struct EngineNumber<Real> {
    static constexpr NumberType kType = NUMBER_TYPE_REAL;
    static constexpr bool kFloating = true;
    static constexpr bool kUnits = true;
    static bool IsDimensionless(const Real& x) { return x.GetMeasure().IsEmpty(); }
    static bool IsFinite(const Real& x) { return !x.IsNaN() && !x.IsInf(); }
};

template <>
struct EngineNumber<Integer> {
    static constexpr NumberType kType = NUMBER_TYPE_INTEGER;
    static constexpr bool kFloating = false;
    static constexpr bool kUnits = false;
    static bool IsDimensionless(const Integer&) { return true; }
};

template <>
struct EngineNumber<Rational> {
    static constexpr NumberType kType = NUMBER_TYPE_RATIONAL;
    static constexpr bool kFloating = false;
    static constexpr bool kUnits = true;
    static bool IsDimensionless(const Rational& x) { return x.GetMeasure().IsEmpty(); }
};

template <>
struct EngineNumber<Complex> {
    static constexpr NumberType kType = NUMBER_TYPE_COMPLEX;
    static constexpr bool kFloating = true;
    static constexpr bool kUnits = true;
    static bool IsDimensionless(const Complex& z) {
        return z.RealPart().GetMeasure().IsEmpty() && z.ImagPart().GetMeasure().IsEmpty();
    }
    static bool IsFinite(const Complex& z) {
        return !z.IsNaN() && !z.RealPart().IsInf() && !z.ImagPart().IsInf();
    }
};

}  // namespace tq
