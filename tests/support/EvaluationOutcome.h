#pragma once
// Everything a result record shows of one evaluation, to hold two ways of
// evaluating the same text against each other (the computing pass alone and
// both passes, a compact body and the grammar): the failure with its node
// and position, or the value with every bit, its precision and its units.

#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "engine/ParserExpression.h"
#include "text/StringHelpers.h"

namespace tq::test {

struct EvaluationOutcome {
    bool failed = false;
    std::int32_t code = 0;
    std::int32_t node = -1;
    std::int32_t position = -1;
    bool missing = false;  // no value filed under the key asked
    std::string value;     // every bit of a Real or of each part of each Complex value, in hex
    std::int32_t bits = 0;
    std::string measure;  // the units with their powers, and their category

    bool operator==(const EvaluationOutcome&) const = default;
};

// For the test framework's messages.
inline void PrintTo(const EvaluationOutcome& o, std::ostream* out) {
    if (o.failed)
        *out << "error " << o.code << " at node " << o.node << ", position " << o.position;
    else if (o.missing)
        *out << "no value";
    else
        *out << o.value << " (" << o.bits << " bits) " << o.measure;
}

// The outcome of a result of `type`; `key` is its value's key in the record
// (a Real's working digits, an exact value's own).
inline EvaluationOutcome OutcomeOf(const ParserExpression& r, NumberType type, std::int32_t key) {
    EvaluationOutcome out;
    out.failed = r.IsFailed();
    if (out.failed) {
        out.code = r.GetError().Code();
        out.node = r.GetErrorNode();
        out.position = r.GetErrorPosition();
        return out;
    }
    auto bitsOf = [&out](const Real& value) {
        char* digits = nullptr;
        mpfr_asprintf(&digits, "%Ra", value.Mpfr());
        out.value += std::string(digits) + " ";
        mpfr_free_str(digits);
        out.bits = std::max(out.bits, value.GetPrecisionBits());
    };
    if (type == NUMBER_TYPE_REAL) {
        const Real* value = r.FindRealValue(key);
        out.missing = value == nullptr;
        if (out.missing)
            return out;
        bitsOf(*value);
    } else if (type == NUMBER_TYPE_COMPLEX) {
        const ComplexList* values = r.FindComplexValues(key);
        out.missing = values == nullptr;
        if (out.missing)
            return out;
        for (std::int32_t i = 0; i < values->GetCount(); ++i) {
            bitsOf(values->GetAt(i).RealPart());
            bitsOf(values->GetAt(i).ImagPart());
        }
    } else if (type == NUMBER_TYPE_INTEGER) {
        const Integer* value = r.FindIntegerValue(key);
        out.missing = value == nullptr;
        if (value != nullptr)
            out.value = Utf16ToUtf8(value->ToDecimalText());
    } else {
        const Rational* value = r.FindRationalValue(key);
        out.missing = value == nullptr;
        if (value != nullptr)
            out.value = Utf16ToUtf8(value->ToText());
    }
    for (const NumberMeasure& m : r.GetMeasure())
        out.measure += Utf16ToUtf8(m.name) + "^" + std::to_string(m.power) + " ";
    out.measure += "in " + Utf16ToUtf8(r.GetMeasureCategory());
    return out;
}

}  // namespace tq::test
