// Evaluation: filing the values of the current expression on the records of
// the symbol table, with the messages that tell the owning windows.

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include <gmp.h>
#include <mpfr.h>

#include "engine/Evaluation.h"

namespace tq {

// --- Values of results (a floating value's finished notice comes before its
// stored one, an exact value's after it)

namespace {

template <typename Store>
void StoreOnResult(CSymbolTable& table, const ExpressionKey& key, Store store, CCalcEngine& engine,
                   CCalcEngine::FinishedNotice finished) {
    ParserExpression* result = table.FindResult(key);
    if (result == nullptr)
        return;
    store(*result);
    // The record stays in its place: the pending list is not the results'.
    const FormulaWindowRef& window = result->GetWindow();
    table.RemovePendingKey(key);
    engine.NoteStored(window, key.formulaKey, key.nodeId, finished);
}

}  // namespace

void Evaluation::FileMeasureOn(ParserExpression& result) {
    // Mostly a plain number on a record without units: nothing to move.
    if (!passUnits_.unitCategoryText.empty() || !result.GetMeasureCategory().empty())
        result.SetMeasureCategory(std::exchange(passUnits_.unitCategoryText, {}));
    if (!passUnits_.writtenMeasure.IsEmpty() || !result.GetMeasure().IsEmpty())
        result.SetMeasure(std::exchange(passUnits_.writtenMeasure, {}));
}

void Evaluation::StoreResultReal(Real value) {
    CriticalSectionGuard lock(engine_.TableLock());
    StoreOnResult(
        engine_.Table(), Current().GetKey(),
        [&](ParserExpression& r) {
            FileMeasureOn(r);
            r.StoreRealRange(storage_ - 1, working_, std::move(value));
        },
        engine_, CCalcEngine::FinishedNotice::Before);
}

void Evaluation::StoreResultInteger(Integer value) {
    CriticalSectionGuard lock(engine_.TableLock());
    StoreOnResult(
        engine_.Table(), Current().GetKey(),
        [&](ParserExpression& r) {
            FileMeasureOn(r);
            r.StoreIntegerRange(storage_, working_, std::move(value));
        },
        engine_, CCalcEngine::FinishedNotice::After);
}

void Evaluation::StoreResultRational(Rational value) {
    CriticalSectionGuard lock(engine_.TableLock());
    StoreOnResult(
        engine_.Table(), Current().GetKey(),
        [&](ParserExpression& r) {
            FileMeasureOn(r);
            r.StoreRationalRange(storage_, working_, std::move(value));
        },
        engine_, CCalcEngine::FinishedNotice::After);
}

void Evaluation::StoreResultComplexList(ComplexList values) {
    CriticalSectionGuard lock(engine_.TableLock());
    StoreOnResult(
        engine_.Table(), Current().GetKey(),
        [&](ParserExpression& r) {
            FileMeasureOn(r);
            r.StoreComplexValuesRange(storage_ - 1, working_, std::move(values));
        },
        engine_, CCalcEngine::FinishedNotice::Before);
}

// --- Values of variables

namespace {

// The same number in the same units: storing it in its place again would
// change nothing.
bool SameRational(const Rational& filed, const Rational& value) {
    return mpq_equal(filed.Get(), value.Get()) != 0 && filed.GetMeasure() == value.GetMeasure();
}

// The same number to every bit, at the same precision and in the same units:
// a value filed in its place would read alike everywhere.
bool SameReal(const Real& filed, const Real& value) {
    const mpfr_srcptr a = filed.Mpfr();
    const mpfr_srcptr b = value.Mpfr();
    return mpfr_get_prec(a) == mpfr_get_prec(b) && !mpfr_nan_p(a) && !mpfr_nan_p(b) &&
           mpfr_equal_p(a, b) && mpfr_signbit(a) == mpfr_signbit(b) &&
           filed.GetMeasure() == value.GetMeasure();
}

}  // namespace

template <typename Number>
void Evaluation::StoreVariableValue(const ExpressionKey& key, const Number& value,
                                    const FormulaWindowRef* started,
                                    const CriticalSectionGuard* held) {
    // Copied only where filed: a replayed value mostly is already.
    std::optional<CriticalSectionGuard> lock;
    if (held == nullptr)
        lock.emplace(engine_.TableLock());
    CCalcEngine::WindowNotices notices;
    if (started != nullptr)
        engine_.AddStartedNotices(notices, key.formulaKey, key.nodeId, *started);
    // The start is told whatever becomes of the store.
    auto postStarted = [&] {
        if (started != nullptr)
            notices.PostTo(*started);
        notices = {};
    };
    ParserExpression* definition = engine_.Table().FindVariableAt(key);
    if (definition == nullptr)
        definition = engine_.Table().FindUnitAt(key);
    if (definition == nullptr) {
        postStarted();
        return;
    }
    if (started != nullptr && !(*started == definition->GetWindow()))
        postStarted();
    bool notice = true;
    try {
        if constexpr (std::is_same_v<Number, Real>) {
            // A replayed value is most often filed there already.
            if (!definition->HoldsRealRange(storage_ - 1, working_, value, SameReal))
                definition->StoreRealRange(storage_ - 1, working_, value);
        } else if constexpr (std::is_same_v<Number, Integer>) {
            definition->StoreIntegerRange(storage_, working_ + 1, value);
            notice = false;
        } else if constexpr (std::is_same_v<Number, Rational>) {
            // A replayed value is most often filed there already.
            if (!definition->HoldsRationalRange(storage_, working_ + 1, value, SameRational))
                definition->StoreRationalRange(storage_, working_ + 1, value);
            notice = false;
        } else {
            definition->StoreComplexRange(storage_ - 1, working_, value);
        }
    } catch (...) {
        postStarted();
        throw;
    }
    engine_.NoteStored(
        definition->GetWindow(), key.formulaKey, key.nodeId,
        notice ? CCalcEngine::FinishedNotice::Before : CCalcEngine::FinishedNotice::Left, notices);
}

template void Evaluation::StoreVariableValue<Real>(const ExpressionKey&, const Real&,
                                                   const FormulaWindowRef*,
                                                   const CriticalSectionGuard*);
template void Evaluation::StoreVariableValue<Integer>(const ExpressionKey&, const Integer&,
                                                      const FormulaWindowRef*,
                                                      const CriticalSectionGuard*);
template void Evaluation::StoreVariableValue<Rational>(const ExpressionKey&, const Rational&,
                                                       const FormulaWindowRef*,
                                                       const CriticalSectionGuard*);
template void Evaluation::StoreVariableValue<Complex>(const ExpressionKey&, const Complex&,
                                                      const FormulaWindowRef*,
                                                      const CriticalSectionGuard*);

}  // namespace tq
