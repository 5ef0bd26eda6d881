#pragma once
// The codes that classify expression records: what a record is (its kind)
// and which number type it is evaluated in.

#include <cstdint>

#include "engine/FormulaKeys.h"

namespace tq {

enum ExpressionKind : std::int32_t {
    EXPRESSION_RESULT = 0,  // the left side of an equation
    EXPRESSION_BUILTIN_FUNCTION = 1,
    EXPRESSION_BUILTIN_CONSTANT = 2,
    EXPRESSION_BUILTIN_UNIT = 3,
    EXPRESSION_USER_FUNCTION = 4,
    EXPRESSION_BINDING = 5,          // a parameter or loop variable during one evaluation
    EXPRESSION_DEFINITION_HEAD = 6,  // handed to the definition operation, never filed
    EXPRESSION_USER_VARIABLE = 7,
    EXPRESSION_USER_UNIT = 8,
};

enum NumberType : std::int32_t {
    NUMBER_TYPE_NONE = 0,  // user definitions, which serve every number type
    NUMBER_TYPE_REAL = 1,
    NUMBER_TYPE_INTEGER = 2,
    NUMBER_TYPE_RATIONAL = 3,
    NUMBER_TYPE_COMPLEX = 4,
    NUMBER_TYPE_AUTO = 5,
};

inline bool IsBuiltinKind(std::int32_t kind) {
    return kind == EXPRESSION_BUILTIN_FUNCTION || kind == EXPRESSION_BUILTIN_CONSTANT ||
           kind == EXPRESSION_BUILTIN_UNIT;
}

}  // namespace tq
