// One expression's record: identity, text, value caches, error and used
// names (see ParserExpression.h).

#include "engine/ParserExpression.h"

#include <algorithm>

namespace tq {
namespace {

// Copies only what differs: a record filled again from the same submission
// compares its texts and lists instead of copying them.
template <typename T>
void AssignChanged(T& to, const T& from) {
    if (!(to == from))
        to = from;
}

// Compares code, key and both texts. A difference in anything else the exception carries would not
// cause a copy, so a new field that matters must join this test.
void AssignChanged(ParserException& to, const ParserException& from) {
    if (to.Code() != from.Code() || !(to.Key() == from.Key()) ||
        to.ExplicitText() != from.ExplicitText() || to.AppendedText() != from.AppendedText())
        to = from;
}

}  // namespace

ParserExpression::ParserExpression(FormulaWindowRef window, std::int32_t formulaKey,
                                   std::int32_t nodeId, ExpressionKind kind, NumberType numberType,
                                   ParserString text, std::int32_t precision, Notation notation,
                                   AngleMeasure angleMeasure)
    : key_{formulaKey, nodeId},
      window_(std::move(window)),
      kind_(kind),
      numberType_(numberType),
      text_(std::move(text)),
      precision_(precision),
      notation_(notation),
      angleMeasure_(angleMeasure) {}

// Copies as a plain ParserExpression; a derived class has to override this, or its own part is cut
// off.
std::unique_ptr<ParserExpression> ParserExpression::Clone() const {
    return std::make_unique<ParserExpression>(*this);
}

// The result is a plain ParserExpression even when called on a derived record.
ParserExpression ParserExpression::WithoutValues() const {
    ParserExpression copy;
    copy.AssignWithoutValues(*this);
    return copy;
}

// Inline: each runs for every evaluation, from both assignments.
inline void ParserExpression::AssignSettings(const ParserExpression& other) {
    key_ = other.key_;
    if (!(window_ == other.window_))
        window_ = other.window_;
    kind_ = other.kind_;
    numberType_ = other.numberType_;
    precision_ = other.precision_;
    notation_ = other.notation_;
    angleMeasure_ = other.angleMeasure_;
    AssignChanged(measureCategory_, other.measureCategory_);
    AssignChanged(measure_, other.measure_);
}

// Copies the outcome flags as they are, whether or not the caller also copied the values they
// speak of.
inline void ParserExpression::AssignOutcome(const ParserExpression& other) {
    done_ = other.done_;
    failed_ = other.failed_;
    AssignChanged(error_, other.error_);
    errorNode_ = other.errorNode_;
    errorPosition_ = other.errorPosition_;
    AssignChanged(namesUsed_, other.namesUsed_);
}

void ParserExpression::AssignWithoutValues(const ParserExpression& other) {
    // Assigning a record to itself still has to drop its values, which is what the caller asked
    // for; the rest is already in place.
    if (this == &other) {
        ClearValueCaches();
        complexLists_.Clear();
        return;
    }
    AssignChanged(text_, other.text_);
    AssignSettings(other);
    ClearValueCaches();
    // ClearValueCaches leaves the Complex lists alone, so they are emptied separately.
    complexLists_.Clear();
    // The record can now say it is done while every cache is empty, so IsDone alone does not allow
    // a Get; HasValuesOfType tells whether a number cache has something to give.
    AssignOutcome(other);
}

// The text is neither copied nor compared, so the caller must already know the two are equal;
// otherwise the old text would stand beside the other record's values. Unlike AssignWithoutValues,
// all five caches are taken over, and assigning to itself changes nothing.
void ParserExpression::AssignSameText(const ParserExpression& other) {
    if (this == &other)
        return;
    AssignSettings(other);
    realValues_.AssignFrom(other.realValues_);
    integerValues_.AssignFrom(other.integerValues_);
    rationalValues_.AssignFrom(other.rationalValues_);
    complexValues_.AssignFrom(other.complexValues_);
    complexLists_.AssignFrom(other.complexLists_);
    AssignOutcome(other);
}

std::int32_t ParserExpression::GetFormulaPosition() const {
    if (IsBuiltinKind(kind_))
        return 0;
    std::int32_t position = 0;
    // A failed look-up also gives 0, so the result alone does not tell a built-in from a record
    // whose formula was not found.
    return window_.GetFormulaIndex(key_.formulaKey, position) ? position : 0;
}

void ParserExpression::Clear() {
    window_ = FormulaWindowRef();
    key_ = ExpressionKey{};
    numberType_ = NUMBER_TYPE_NONE;
    kind_ = EXPRESSION_RESULT;
    text_.Clear();
    precision_ = -1;
    notation_ = kNotationDecimal;
    angleMeasure_ = ANGLE_RADIANS;
    // The stored error stays in error_, but with failed_ false it no longer counts; read GetError
    // only while IsFailed holds.
    done_ = false;
    failed_ = false;
    errorNode_ = -1;
    errorPosition_ = -1;
    ClearValueCaches();
}

// Leaves the done and failed flags as they were, and the Complex lists too.
void ParserExpression::ClearValueCaches() {
    realValues_.Clear();
    integerValues_.Clear();
    rationalValues_.Clear();
    complexValues_.Clear();
}

bool ParserExpression::UsesName(std::u16string_view name) const {
    return std::find(namesUsed_.begin(), namesUsed_.end(), name) != namesUsed_.end();
}

// Names stay in the order they were first used: adding x, y, x returns true, true, false and
// leaves x, y. Each call scans the whole list.
bool ParserExpression::AddUsedName(std::u16string_view name) {
    if (UsesName(name))
        return false;
    namesUsed_.emplace_back(name);
    return true;
}

// Values already cached are kept, and the error node is not touched; it is set through
// SetErrorNode. Storing a value later clears the failed flag.
void ParserExpression::SetError(const ParserException& error, std::int32_t position) {
    done_ = true;
    failed_ = true;
    error_ = error;
    errorPosition_ = position;
}

// Looks at the caches and not at the flags, so it can be true for a failed record that still holds
// earlier values. Complex lists do not count, and other number types give false.
bool ParserExpression::HasValuesOfType(std::int32_t numberType) const {
    switch (numberType) {
        case NUMBER_TYPE_REAL:
            return !realValues_.IsEmpty();
        case NUMBER_TYPE_INTEGER:
            return !integerValues_.IsEmpty();
        case NUMBER_TYPE_RATIONAL:
            return !rationalValues_.IsEmpty();
        case NUMBER_TYPE_COMPLEX:
            return !complexValues_.IsEmpty();
        default:
            return false;
    }
}

}  // namespace tq
