#pragma once
// The type codes of formula node kinds, shared by the catalogue, the formula
// model, the insert commands and the document archive. 0 is no kind; codes
// not listed here (9, 14, 17 to 21, 25, 33, above 45) name no kind.

#include <cstdint>

namespace tq {

using FormulaNodeType = std::int32_t;

enum : FormulaNodeType {
    NODE_TYPE_NONE = 0,
    NODE_TYPE_ROOT = 1,
    NODE_TYPE_PLUS = 2,
    NODE_TYPE_MINUS = 3,
    NODE_TYPE_MULTIPLICATION = 4,
    NODE_TYPE_DIVISION = 5,
    NODE_TYPE_POWER_TO = 6,
    NODE_TYPE_NTH_ROOT = 7,
    NODE_TYPE_EQUATION = 8,
    NODE_TYPE_OPEN_BRACE = 10,
    NODE_TYPE_CLOSE_BRACE = 11,
    NODE_TYPE_SQUARE_ROOT = 12,
    NODE_TYPE_LOG = 13,
    NODE_TYPE_ROW = 15,
    NODE_TYPE_UNIFICATION = 16,
    NODE_TYPE_INTEGER_NUMBER_TYPE = 22,
    NODE_TYPE_REAL_NUMBER_TYPE = 23,
    NODE_TYPE_RATIONAL_NUMBER_TYPE = 24,
    NODE_TYPE_COMPLEX_NUMBER_TYPE = 26,
    NODE_TYPE_RESULTS_UNIFICATION = 27,
    NODE_TYPE_SYMBOL = 28,
    NODE_TYPE_STRING = 29,
    NODE_TYPE_COLLECTION = 30,
    NODE_TYPE_EDIT_STRING = 31,
    NODE_TYPE_SUBSCRIPT = 32,
    NODE_TYPE_AUTO_ADVANCE = 34,
    NODE_TYPE_FACTORIAL = 35,
    NODE_TYPE_ASSIGNMENT = 36,
    NODE_TYPE_SUM = 37,
    NODE_TYPE_PRODUCT = 38,
    NODE_TYPE_COMMA = 39,
    NODE_TYPE_MEASURE = 40,
    NODE_TYPE_MODULUS = 41,
    NODE_TYPE_INTEGRAL = 42,
    NODE_TYPE_DIFFERENCIAL = 43,
    NODE_TYPE_TEXT_STRING = 44,
    NODE_TYPE_PICTURE = 45,
};

// An opening or closing bracket: a node whose one row holds what it encloses.
constexpr bool IsBracketType(FormulaNodeType type) {
    return type == NODE_TYPE_OPEN_BRACE || type == NODE_TYPE_CLOSE_BRACE;
}

}  // namespace tq
