#pragma once
// The engine's fixed table of built-in functions, constants and units: 151
// registrations over the four number types in one fixed order, each named by
// the text of a resource string. The built-ins that drive the evaluation's own tokenizer
// and state are written by the engine and handed in; everything else is here.

#include <cstdint>

#include "engine/BuiltinCallbacks.h"
#include "engine/FormulaWindow.h"

namespace tq {

class CStringTable;
class CSymbolTable;

// The engine's routines, per number type. An empty slot is registered all the
// same, in its place in the order, and fails with SyntaxError 570 when called.
struct RealEngineBuiltins {
    ArgumentReader<Real> sum;             // 231
    ArgumentReader<Real> product;         // 232
    ArgumentReader<Real> integral;        // 286
    ArgumentReader<Real> derivative;      // 284
    ArgumentReader<Real> unitOfCategory;  // 288
    UnitGetter<Real> unitValue;           // every built-in unit
};

struct IntegerEngineBuiltins {
    ArgumentReader<Integer> sum;      // 231
    ArgumentReader<Integer> product;  // 232
    ArgumentReader<Integer> binary;   // 191
    ArgumentReader<Integer> octal;    // 192
    ArgumentReader<Integer> decimal;  // 193
    ArgumentReader<Integer> hex;      // 194
};

struct RationalEngineBuiltins {
    ArgumentReader<Rational> sum;             // 231
    ArgumentReader<Rational> product;         // 232
    ArgumentReader<Rational> unitOfCategory;  // 288
    UnitGetter<Rational> unitValue;
};

struct ComplexEngineBuiltins {
    ArgumentReader<Complex> sum;             // 231
    ArgumentReader<Complex> product;         // 232
    ArgumentReader<Complex> unitOfCategory;  // 288
    UnitGetter<Complex> unitValue;
};

struct EngineBuiltins {
    RealEngineBuiltins real;
    IntegerEngineBuiltins integer;
    RationalEngineBuiltins rational;
    ComplexEngineBuiltins complex;
};

// Registers the whole table into `table` for the window `owner`, names read
// from `strings`. Registering again replaces each function and constant by
// its new twin; units are appended, so a table takes this once.
void RegisterBuiltins(CSymbolTable& table, const FormulaWindowRef& owner, CStringTable& strings,
                      const EngineBuiltins& fromEngine);

}  // namespace tq
