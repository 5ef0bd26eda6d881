#include "engine/ParserExpression.h"

#include <algorithm>

namespace tq {

ParserExpression::ParserExpression(FormulaWindowRef window, std::int32_t formulaKey,
                                   std::int32_t nodeId, std::int32_t kind, std::int32_t numberType,
                                   ParserString text, std::int32_t precision, std::int32_t notation,
                                   std::int32_t angleMeasure)
    : key_{formulaKey, nodeId},
      window_(std::move(window)),
      kind_(kind),
      numberType_(numberType),
      text_(std::move(text)),
      precision_(precision),
      notation_(notation),
      angleMeasure_(angleMeasure) {}

std::unique_ptr<ParserExpression> ParserExpression::Clone() const {
    return std::make_unique<ParserExpression>(*this);
}

std::int32_t ParserExpression::GetFormulaPosition() const {
    if (IsBuiltinKind(kind_))
        return 0;
    std::int32_t position = 0;
    return window_.GetFormulaIndex(key_.formulaKey, position) ? position : 0;
}

void ParserExpression::Clear() {
    window_ = FormulaWindowRef();
    key_ = ExpressionKey{};
    numberType_ = NUMBER_TYPE_NONE;
    kind_ = EXPRESSION_RESULT;
    text_.Clear();
    precision_ = -1;
    notation_ = 2;
    angleMeasure_ = 0;
    done_ = false;
    failed_ = false;
    errorNode_ = -1;
    errorPosition_ = -1;
    ClearValueCaches();
}

void ParserExpression::ClearValueCaches() {
    realValues_.Clear();
    integerValues_.Clear();
    rationalValues_.Clear();
    complexValues_.Clear();
}

bool ParserExpression::UsesName(std::u16string_view name) const {
    return std::find(namesUsed_.begin(), namesUsed_.end(), name) != namesUsed_.end();
}

void ParserExpression::AddUsedName(std::u16string_view name) {
    if (!UsesName(name))
        namesUsed_.emplace_back(name);
}

void ParserExpression::SetError(const ParserException& error, std::int32_t position) {
    done_ = true;
    failed_ = true;
    error_ = error;
    errorPosition_ = position;
}

const Real* ParserExpression::FindRealValue(std::int32_t precision) const {
    return realValues_.Find(precision);
}
Real ParserExpression::GetRealValue(std::int32_t precision) {
    return realValues_.Get(precision);
}
void ParserExpression::SetRealValue(std::int32_t precision, Real value) {
    realValues_.Set(precision, std::move(value));
    MarkValueStored();
}
void ParserExpression::StoreRealRange(std::int32_t lower, std::int32_t upper, Real value) {
    realValues_.StoreRange(lower, upper, std::move(value));
    MarkValueStored();
}

const Integer* ParserExpression::FindIntegerValue(std::int32_t precision) const {
    return integerValues_.Find(precision);
}
Integer ParserExpression::GetIntegerValue(std::int32_t precision) {
    return integerValues_.Get(precision);
}
void ParserExpression::SetIntegerValue(std::int32_t precision, Integer value) {
    integerValues_.Set(precision, std::move(value));
    MarkValueStored();
}
void ParserExpression::StoreIntegerRange(std::int32_t lower, std::int32_t upper, Integer value) {
    integerValues_.StoreRange(lower, upper, std::move(value));
    MarkValueStored();
}

const Rational* ParserExpression::FindRationalValue(std::int32_t precision) const {
    return rationalValues_.Find(precision);
}
Rational ParserExpression::GetRationalValue(std::int32_t precision) {
    return rationalValues_.Get(precision);
}
void ParserExpression::SetRationalValue(std::int32_t precision, Rational value) {
    rationalValues_.Set(precision, std::move(value));
    MarkValueStored();
}
void ParserExpression::StoreRationalRange(std::int32_t lower, std::int32_t upper, Rational value) {
    rationalValues_.StoreRange(lower, upper, std::move(value));
    MarkValueStored();
}

const Complex* ParserExpression::FindComplexValue(std::int32_t precision) const {
    return complexValues_.Find(precision);
}
Complex ParserExpression::GetComplexValue(std::int32_t precision) {
    return complexValues_.Get(precision);
}
void ParserExpression::SetComplexValue(std::int32_t precision, Complex value) {
    complexValues_.Set(precision, std::move(value));
    MarkValueStored();
}
void ParserExpression::StoreComplexRange(std::int32_t lower, std::int32_t upper, Complex value) {
    complexValues_.StoreRange(lower, upper, std::move(value));
    MarkValueStored();
}

const ComplexList* ParserExpression::FindComplexValues(std::int32_t precision) const {
    return complexLists_.Find(precision);
}
ComplexList ParserExpression::GetComplexValues(std::int32_t precision) {
    return complexLists_.Get(precision);
}
void ParserExpression::SetComplexValues(std::int32_t precision, ComplexList values) {
    complexLists_.Set(precision, std::move(values));
    MarkValueStored();
}
void ParserExpression::StoreComplexValuesRange(std::int32_t lower, std::int32_t upper,
                                               ComplexList values) {
    complexLists_.StoreRange(lower, upper, std::move(values));
    MarkValueStored();
}

}  // namespace tq
