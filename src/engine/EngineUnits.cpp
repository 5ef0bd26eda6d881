// CCalcEngine: the values of the built-in units, filed directly. The user
// units are valued by the evaluation (EvaluationUnits.cpp); the unit forms
// the GUI asks for come through EngineUnitForms.cpp.

#include <mpfr.h>

#include "engine/BuiltinFunctions.h"
#include "engine/CCalcEngine.h"
#include "numbers/Precision.h"

namespace tq {

// Every number type's built-in units are filed, so that the unit forms of
// Rational and Complex values find them too before an expression of that
// type has named them.
void CCalcEngine::RecomputeBuiltinUnits() {
    const std::int32_t d = BitsToDigits(static_cast<std::int32_t>(mpfr_get_default_prec()));
    const std::int32_t bits = DigitsToBits(d + 1);
    CriticalSectionGuard lock(tableLock_);
    std::vector<CVariableExpression> builtins;
    table_.CollectBuiltinUnits(builtins);
    for (const CVariableExpression& copy : builtins) {
        const std::u16string& name = copy.GetNameText();
        CVariableExpression* unit = table_.FindBuiltinUnit(name, copy.GetNumberType());
        if (unit == nullptr)
            continue;
        switch (copy.GetNumberType()) {
            case NUMBER_TYPE_REAL:
                if (unit->FindRealValue(d + 1) == nullptr)
                    unit->StoreRealRange(d, d + 1, UnitOneReal(name, bits));
                break;
            case NUMBER_TYPE_RATIONAL:
                if (unit->FindRationalValue(d + 1) == nullptr)
                    unit->StoreRationalRange(d, d + 1, UnitOneRational(name));
                break;
            case NUMBER_TYPE_COMPLEX:
                if (unit->FindComplexValue(d + 1) == nullptr)
                    unit->StoreComplexRange(d, d + 1, UnitOneComplex(name, bits));
                break;
            default:
                break;
        }
    }
}

void CCalcEngine::ValueUserUnits() {
    unitsWanted_.store(1);
    queueNotEmpty_.Set();
}

}  // namespace tq
