// The value of a built-in unit where its name is used (see
// BuiltinUnitValues.h).

#include "engine/BuiltinUnitValues.h"

#include "engine/BuiltinFunctions.h"
#include "engine/Evaluation.h"

namespace tq {

// Turns a unit name standing in an expression into a number, once for each number type that has
// units. Each routine holds the engine's table lock throughout, takes the name from the current
// token, computes one of that unit, files the result on the unit's table record and leaves the
// unit's measure on the evaluation for the caller.
Real BuiltinUnitValueReal(Evaluation& evaluation) {
    CriticalSectionGuard lock(evaluation.Engine().TableLock());
    const std::u16string name(evaluation.GetTokenText());
    Real value = UnitOneReal(name, evaluation.GetWorkingBits());
    // A name without a Real record only skips the filing; the value is still returned and the
    // measure still set.
    if (CVariableExpression* unit =
            evaluation.Engine().Table().FindBuiltinUnit(name, NUMBER_TYPE_REAL))
        unit->StoreRealRange(evaluation.GetStoragePrecision(), evaluation.GetWorkingPrecision() + 1,
                             value);
    evaluation.SetLastUnitMeasure(CompoundNumberMeasure(name, 1));
    return value;
}

// Takes no bit count, unlike its Real and Complex twins, and passes a second bound of working
// precision plus 2: at 20 that is 22, where they pass 21.
Rational BuiltinUnitValueRational(Evaluation& evaluation) {
    CriticalSectionGuard lock(evaluation.Engine().TableLock());
    const std::u16string name(evaluation.GetTokenText());
    Rational value = UnitOneRational(name);
    if (CVariableExpression* unit =
            evaluation.Engine().Table().FindBuiltinUnit(name, NUMBER_TYPE_RATIONAL))
        unit->StoreRationalRange(evaluation.GetStoragePrecision(),
                                 evaluation.GetWorkingPrecision() + 2, value);
    evaluation.SetLastUnitMeasure(CompoundNumberMeasure(name, 1));
    return value;
}

Complex BuiltinUnitValueComplex(Evaluation& evaluation) {
    CriticalSectionGuard lock(evaluation.Engine().TableLock());
    const std::u16string name(evaluation.GetTokenText());
    Complex value = UnitOneComplex(name, evaluation.GetWorkingBits());
    if (CVariableExpression* unit =
            evaluation.Engine().Table().FindBuiltinUnit(name, NUMBER_TYPE_COMPLEX))
        unit->StoreComplexRange(evaluation.GetStoragePrecision(),
                                evaluation.GetWorkingPrecision() + 1, value);
    evaluation.SetLastUnitMeasure(CompoundNumberMeasure(name, 1));
    return value;
}

}  // namespace tq
