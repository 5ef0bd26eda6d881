#pragma once
// The display and calculation options of each number type a result can be
// shown in. The settings hold one record per type as the user's defaults;
// every result node copies the record of its type, and documents store them.

#include <cstdint>

namespace tq {

enum ResultType : std::int32_t {
    RESULT_TYPE_AUTO = 1,
    RESULT_TYPE_REAL = 2,
    RESULT_TYPE_INTEGER = 3,
    RESULT_TYPE_RATIONAL = 4,
    RESULT_TYPE_COMPLEX = 5,
};

// The fields every record starts with. The two or one trailing Spare fields of
// each record are never set here; they travel with copies and documents.
struct ResultTypeParamsHeader {
    std::int32_t AutoUse = 0;   // nonzero: the automatic result may use the type
    std::int32_t OrderPos = 0;  // 0 to 3: where the automatic result tries the type
    std::int32_t Type = 0;      // the ResultType of the record; 0 in display-only records

    bool operator==(const ResultTypeParamsHeader&) const = default;
};

struct RealResultTypeParams : ResultTypeParamsHeader {
    RealResultTypeParams() { Type = RESULT_TYPE_REAL; }
    // A display-only record, used to format one part of a complex value.
    RealResultTypeParams(std::int32_t precision, std::int32_t expCount, std::int32_t angleMeasure,
                         std::int32_t showMeasure)
        : Precision(precision),
          ExpCount(expCount),
          AngleMeasure(angleMeasure),
          ShowMeasure(showMeasure) {}

    void SetPrecisionAndAngle(std::int32_t precision, std::int32_t angleMeasure) {
        Precision = precision;
        AngleMeasure = angleMeasure;
    }

    std::int32_t Precision = 0;     // significant decimal digits
    std::int32_t ExpCount = 0;      // exponent threshold of the display
    std::int32_t AngleMeasure = 0;  // 0 radians, 1 degrees, 2 grads
    std::int32_t ShowMeasure = 0;   // nonzero: shown with its units
    std::int32_t Spare1 = 0;
    std::int32_t Spare2 = 0;

    bool operator==(const RealResultTypeParams&) const = default;
};

struct IntegerResultTypeParams : ResultTypeParamsHeader {
    IntegerResultTypeParams() { Type = RESULT_TYPE_INTEGER; }

    void SetNotation(std::int32_t notation) { Notation = notation; }

    std::int32_t Notation = 2;  // 0 binary, 1 octal, 2 decimal, 3 hexadecimal
    std::int32_t ShowMeasure = 1;
    std::int32_t Spare1 = 0;
    std::int32_t Spare2 = 0;

    bool operator==(const IntegerResultTypeParams&) const = default;
};

struct RationalResultTypeParams : ResultTypeParamsHeader {
    RationalResultTypeParams() { Type = RESULT_TYPE_RATIONAL; }

    std::int32_t FractionType = 0;  // 0 or 1: the two display forms of a fraction
    std::int32_t Spare1 = 0;
    std::int32_t Spare2 = 0;

    bool operator==(const RationalResultTypeParams&) const = default;
};

struct ComplexResultTypeParams : ResultTypeParamsHeader {
    ComplexResultTypeParams() { Type = RESULT_TYPE_COMPLEX; }

    void SetPrecisionAndAngle(std::int32_t precision, std::int32_t angleMeasure) {
        Precision = precision;
        AngleMeasure = angleMeasure;
    }

    std::int32_t Precision = 0;
    std::int32_t ExpCount = 0;
    std::int32_t AngleMeasure = 0;
    std::int32_t ShowMeasure = 0;
    std::int32_t ComplexForm = 0;    // 0 re + j*im, 1 and 2 the modulus-and-argument forms
    std::int32_t ResultsCount = 10;  // values of a multi-valued result listed, 1 to 100
    std::int32_t Spare1 = 0;

    bool operator==(const ComplexResultTypeParams&) const = default;
};

}  // namespace tq
