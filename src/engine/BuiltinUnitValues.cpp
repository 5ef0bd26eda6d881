#include "engine/BuiltinUnitValues.h"

#include "engine/BuiltinFunctions.h"
#include "engine/CCalcEngine.h"

namespace tq {

Real BuiltinUnitValueReal(CCalcEngine& engine) {
    CriticalSectionGuard lock(engine.TableLock());
    const std::u16string name = engine.GetTokenText();
    Real value = UnitOneReal(name, engine.GetWorkingBits());
    if (CVariableExpression* unit = engine.Table().FindBuiltinUnit(name, NUMBER_TYPE_REAL))
        unit->StoreRealRange(engine.GetStoragePrecision(), engine.GetWorkingPrecision() + 1, value);
    engine.SetLastUnitMeasure(CompoundNumberMeasure(name, 1));
    return value;
}

Rational BuiltinUnitValueRational(CCalcEngine& engine) {
    CriticalSectionGuard lock(engine.TableLock());
    const std::u16string name = engine.GetTokenText();
    Rational value = UnitOneRational(name);
    if (CVariableExpression* unit = engine.Table().FindBuiltinUnit(name, NUMBER_TYPE_RATIONAL))
        unit->StoreRationalRange(engine.GetStoragePrecision(), engine.GetWorkingPrecision() + 2,
                                 value);
    engine.SetLastUnitMeasure(CompoundNumberMeasure(name, 1));
    return value;
}

Complex BuiltinUnitValueComplex(CCalcEngine& engine) {
    CriticalSectionGuard lock(engine.TableLock());
    const std::u16string name = engine.GetTokenText();
    Complex value = UnitOneComplex(name, engine.GetWorkingBits());
    if (CVariableExpression* unit = engine.Table().FindBuiltinUnit(name, NUMBER_TYPE_COMPLEX))
        unit->StoreComplexRange(engine.GetStoragePrecision(), engine.GetWorkingPrecision() + 1,
                                value);
    engine.SetLastUnitMeasure(CompoundNumberMeasure(name, 1));
    return value;
}

}  // namespace tq
