#pragma once
// The three codes of what a result is, mapped into each other in this one
// place: the number type the engine evaluates in (NumberType: Real 1), the
// result type of the options, the automatic result and documents
// (ResultType: Real 2) and the node kind that shows the result
// (FormulaNodeType: Real 23).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "catalogue/FormulaNodeType.h"
#include "engine/ExpressionTypes.h"
#include "settings/ResultTypeParams.h"

namespace tq {

// NUMBER_TYPE_NONE for a code that names no result type.
constexpr NumberType NumberTypeOfResult(std::int32_t resultType) {
    switch (resultType) {
        case RESULT_TYPE_AUTO:
            return NUMBER_TYPE_AUTO;
        case RESULT_TYPE_REAL:
            return NUMBER_TYPE_REAL;
        case RESULT_TYPE_INTEGER:
            return NUMBER_TYPE_INTEGER;
        case RESULT_TYPE_RATIONAL:
            return NUMBER_TYPE_RATIONAL;
        case RESULT_TYPE_COMPLEX:
            return NUMBER_TYPE_COMPLEX;
        default:
            return NUMBER_TYPE_NONE;
    }
}

// NODE_TYPE_NONE for a code that names no result type.
constexpr FormulaNodeType NodeTypeOfResult(std::int32_t resultType) {
    switch (resultType) {
        case RESULT_TYPE_AUTO:
            return NODE_TYPE_AUTO_ADVANCE;
        case RESULT_TYPE_REAL:
            return NODE_TYPE_REAL_NUMBER_TYPE;
        case RESULT_TYPE_INTEGER:
            return NODE_TYPE_INTEGER_NUMBER_TYPE;
        case RESULT_TYPE_RATIONAL:
            return NODE_TYPE_RATIONAL_NUMBER_TYPE;
        case RESULT_TYPE_COMPLEX:
            return NODE_TYPE_COMPLEX_NUMBER_TYPE;
        default:
            return NODE_TYPE_NONE;
    }
}

// Where a fixed result type (Real, Integer, Rational, Complex) stands in a
// table kept per type: 0 to 3; a code below Real counts as Real, one above
// Complex as Complex.
constexpr std::size_t FixedResultIndex(std::int32_t resultType) {
    return static_cast<std::size_t>(
        std::clamp<std::int32_t>(resultType, RESULT_TYPE_REAL, RESULT_TYPE_COMPLEX) -
        RESULT_TYPE_REAL);
}

}  // namespace tq
