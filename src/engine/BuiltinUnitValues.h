#pragma once
// The value of a built-in unit where its name is used: 1 of the unit itself,
// filed in the unit's own value cache, with the unit as the last one met.
// The unit is found by the name that is the current token.

#include "numbers/Complex.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

class Evaluation;

Real BuiltinUnitValueReal(Evaluation& evaluation);
Rational BuiltinUnitValueRational(Evaluation& evaluation);
Complex BuiltinUnitValueComplex(Evaluation& evaluation);

}  // namespace tq
