#pragma once
// One expression the engine knows: a result waiting for or holding its value,
// and the base of every named definition. Besides its identity and its text a
// record carries one value cache per number type, the error of its last
// evaluation and the names that evaluating it looked up.
//
// Records have no lock: the symbol table's are read and written under the
// engine's table lock, and everyone else holds copies.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ExpressionTypes.h"
#include "engine/FormulaWindow.h"
#include "engine/ParserString.h"
#include "engine/ValueCache.h"
#include "numbers/AngleMeasure.h"
#include "numbers/Complex.h"
#include "numbers/ComplexList.h"
#include "numbers/ExpressionKey.h"
#include "numbers/Integer.h"
#include "numbers/Notation.h"
#include "numbers/NumberMeasure.h"
#include "numbers/ParserException.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

class ParserExpression {
public:
    ParserExpression() = default;
    ParserExpression(FormulaWindowRef window, std::int32_t formulaKey, std::int32_t nodeId,
                     ExpressionKind kind, NumberType numberType, ParserString text,
                     std::int32_t precision, Notation notation, AngleMeasure angleMeasure);
    virtual ~ParserExpression() = default;
    ParserExpression(const ParserExpression&) = default;
    ParserExpression(ParserExpression&&) = default;
    ParserExpression& operator=(const ParserExpression&) = default;
    ParserExpression& operator=(ParserExpression&&) = default;

    // A copy of the whole record, of its own class.
    virtual std::unique_ptr<ParserExpression> Clone() const;
    // Whether the record is an AutoExpression.
    virtual bool IsAutomatic() const { return false; }
    // A copy of everything but the value caches, which stay empty: what an
    // evaluation works from, whatever precisions the record holds values at.
    ParserExpression WithoutValues() const;
    // The same into this record, reusing what it holds.
    void AssignWithoutValues(const ParserExpression& other);
    // What a copy of `other` leaves, where the two texts are equal: the text
    // is not copied again, and the value caches keep their nodes.
    void AssignSameText(const ParserExpression& other);

    const ExpressionKey& GetKey() const { return key_; }
    // The window whose formula holds the defining node; for built-ins the
    // window that created the engine.
    const FormulaWindowRef& GetWindow() const { return window_; }
    ExpressionKind GetKind() const { return kind_; }
    NumberType GetNumberType() const { return numberType_; }
    const ParserString& GetText() const { return text_; }
    // Significant decimal digits requested (Real and Complex results).
    std::int32_t GetPrecision() const { return precision_; }
    // The base of an Integer result's digits.
    Notation GetNotation() const { return notation_; }
    AngleMeasure GetAngleMeasure() const { return angleMeasure_; }

    // The position of the record's formula in its window. Built-ins lie at 0
    // without asking; so does a record whose window is closed or no longer
    // holds the formula.
    std::int32_t GetFormulaPosition() const;

    // Back to an empty record, except for the measure with its category, the
    // cache of Complex value lists, the error and the names used.
    void Clear();
    // Empties the Real, Integer, Rational and Complex caches.
    void ClearValueCaches();

    bool UsesName(std::u16string_view name) const;
    // Adds the name unless it is already there; whether it was added.
    bool AddUsedName(std::u16string_view name);
    const std::vector<std::u16string>& GetNamesUsed() const { return namesUsed_; }

    // Unit category and units of the last computed value.
    const std::u16string& GetMeasureCategory() const { return measureCategory_; }
    void SetMeasureCategory(std::u16string category) { measureCategory_ = std::move(category); }
    const CompoundNumberMeasure& GetMeasure() const { return measure_; }
    void SetMeasure(CompoundNumberMeasure measure) { measure_ = std::move(measure); }

    // A value or an error has been stored since the record was made.
    bool IsDone() const { return done_; }
    // What was stored is an error.
    bool IsFailed() const { return failed_; }
    const ParserException& GetError() const { return error_; }
    std::int32_t GetErrorNode() const { return errorNode_; }
    void SetErrorNode(std::int32_t nodeId) { errorNode_ = nodeId; }
    // Index into the text where the error arose.
    std::int32_t GetErrorPosition() const { return errorPosition_; }
    // Done and failed, with the error's code, text and key at `position`.
    void SetError(const ParserException& error, std::int32_t position);

    // The value caches, keyed by significant decimal digits. Find gives the
    // value at exactly that key; Get a copy, derived when missing (see
    // ValueCache), and may only be called when the record holds a value of
    // the type. Set and the range stores mark the record done and not failed.
    const Real* FindRealValue(std::int32_t precision) const { return realValues_.Find(precision); }
    Real GetRealValue(std::int32_t precision) { return realValues_.Get(precision); }
    // For a display of `precision` digits: the most precise value (see
    // ValueCache::GetMostPrecise).
    Real GetShownRealValue(std::int32_t precision) { return realValues_.GetMostPrecise(precision); }
    void SetRealValue(std::int32_t precision, Real value) {
        Store(realValues_, precision, std::move(value));
    }
    void StoreRealRange(std::int32_t lower, std::int32_t upper, Real value) {
        StoreRange(realValues_, lower, upper, std::move(value));
    }
    // Whether StoreRealRange(lower, upper, value) would change nothing.
    template <typename Same>
    bool HoldsRealRange(std::int32_t lower, std::int32_t upper, const Real& value,
                        Same same) const {
        return done_ && !failed_ && realValues_.HoldsRange(lower, upper, value, same);
    }

    const Integer* FindIntegerValue(std::int32_t precision) const {
        return integerValues_.Find(precision);
    }
    Integer GetIntegerValue(std::int32_t precision) { return integerValues_.Get(precision); }
    void SetIntegerValue(std::int32_t precision, Integer value) {
        Store(integerValues_, precision, std::move(value));
    }
    void StoreIntegerRange(std::int32_t lower, std::int32_t upper, Integer value) {
        StoreRange(integerValues_, lower, upper, std::move(value));
    }

    // Whether the record holds a value, and one `same` as `value` under every
    // key of the range.
    template <typename Same>
    bool HoldsRationalRange(std::int32_t lower, std::int32_t upper, const Rational& value,
                            Same same) const {
        return done_ && !failed_ && rationalValues_.HoldsExactRange(lower, upper, value, same);
    }
    const Rational* FindRationalValue(std::int32_t precision) const {
        return rationalValues_.Find(precision);
    }
    Rational GetRationalValue(std::int32_t precision) { return rationalValues_.Get(precision); }
    void SetRationalValue(std::int32_t precision, Rational value) {
        Store(rationalValues_, precision, std::move(value));
    }
    void StoreRationalRange(std::int32_t lower, std::int32_t upper, Rational value) {
        StoreRange(rationalValues_, lower, upper, std::move(value));
    }

    const Complex* FindComplexValue(std::int32_t precision) const {
        return complexValues_.Find(precision);
    }
    Complex GetComplexValue(std::int32_t precision) { return complexValues_.Get(precision); }
    void SetComplexValue(std::int32_t precision, Complex value) {
        Store(complexValues_, precision, std::move(value));
    }
    void StoreComplexRange(std::int32_t lower, std::int32_t upper, Complex value) {
        StoreRange(complexValues_, lower, upper, std::move(value));
    }

    // Find and Get of the cache of the type Value (Real, Integer, Rational or
    // Complex), for code written once over the four.
    template <typename Value>
    const Value* FindValue(std::int32_t precision) const {
        return CacheOf<Value>().Find(precision);
    }
    template <typename Value>
    Value GetValue(std::int32_t precision) {
        return CacheOf<Value>().Get(precision);
    }
    // The value at the precision as Get gives it, without filing a derived
    // one (the readings of a binding, which changes with every term).
    template <typename Value>
    Value ReadValue(std::int32_t precision) const {
        return CacheOf<Value>().Read(precision);
    }
    // The Real, Integer, Rational and Complex caches emptied but for `value`
    // at `precision` in its own type's cache: a binding's next value.
    template <typename Value>
    void ReplaceValue(std::int32_t precision, const Value& value) {
        if constexpr (!std::is_same_v<Value, Real>)
            realValues_.Clear();
        if constexpr (!std::is_same_v<Value, Integer>)
            integerValues_.Clear();
        if constexpr (!std::is_same_v<Value, Rational>)
            rationalValues_.Clear();
        if constexpr (!std::is_same_v<Value, Complex>)
            complexValues_.Clear();
        CacheOf<Value>().Replace(precision, value);
        MarkValueStored();
    }

    // Whether the cache of the number type (Real, Integer, Rational or
    // Complex) holds a value at any precision.
    bool HasValuesOfType(std::int32_t numberType) const;

    // Every value of a multi-valued Complex result.
    const ComplexList* FindComplexValues(std::int32_t precision) const {
        return complexLists_.Find(precision);
    }
    ComplexList GetComplexValues(std::int32_t precision) { return complexLists_.Get(precision); }
    ComplexList GetShownComplexValues(std::int32_t precision) {
        return complexLists_.GetMostPrecise(precision);
    }
    void SetComplexValues(std::int32_t precision, ComplexList values) {
        Store(complexLists_, precision, std::move(values));
    }
    void StoreComplexValuesRange(std::int32_t lower, std::int32_t upper, ComplexList values) {
        StoreRange(complexLists_, lower, upper, std::move(values));
    }

private:
    // The parts of an assignment from `other` both kinds share: what the
    // record was filed with, and what its evaluation came to.
    void AssignSettings(const ParserExpression& other);
    void AssignOutcome(const ParserExpression& other);
    template <typename Value>
    ValueCache<Value>& CacheOf() {
        return const_cast<ValueCache<Value>&>(std::as_const(*this).CacheOf<Value>());
    }
    template <typename Value>
    const ValueCache<Value>& CacheOf() const {
        if constexpr (std::is_same_v<Value, Real>)
            return realValues_;
        else if constexpr (std::is_same_v<Value, Integer>)
            return integerValues_;
        else if constexpr (std::is_same_v<Value, Rational>)
            return rationalValues_;
        else
            return complexValues_;
    }

    // Filing a value in any cache marks the record done and not failed.
    template <typename Value>
    void Store(ValueCache<Value>& cache, std::int32_t precision, Value&& value) {
        cache.Set(precision, std::move(value));
        MarkValueStored();
    }
    template <typename Value>
    void StoreRange(ValueCache<Value>& cache, std::int32_t lower, std::int32_t upper,
                    Value&& value) {
        cache.StoreRange(lower, upper, std::move(value));
        MarkValueStored();
    }
    void MarkValueStored() {
        done_ = true;
        failed_ = false;
    }

    ExpressionKey key_;
    FormulaWindowRef window_;
    ExpressionKind kind_ = EXPRESSION_RESULT;
    NumberType numberType_ = NUMBER_TYPE_NONE;
    ParserString text_;
    std::int32_t precision_ = -1;
    Notation notation_ = kNotationDecimal;
    AngleMeasure angleMeasure_ = ANGLE_RADIANS;
    std::u16string measureCategory_;
    CompoundNumberMeasure measure_;
    ValueCache<Real> realValues_;
    ValueCache<Integer> integerValues_;
    ValueCache<Rational> rationalValues_;
    ValueCache<Complex> complexValues_;
    ValueCache<ComplexList> complexLists_;
    bool done_ = false;
    bool failed_ = false;
    ParserException error_;
    std::int32_t errorNode_ = -1;
    std::int32_t errorPosition_ = -1;
    std::vector<std::u16string> namesUsed_;
};

}  // namespace tq
