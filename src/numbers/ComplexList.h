#pragma once
// ComplexList: every value of one multi-valued complex result, in the order
// the branch enumeration found them.

#include <cstdint>
#include <vector>

#include "numbers/Complex.h"

namespace tq {

class ComplexList {
public:
    ComplexList() = default;

    void Add(Complex z);
    std::int32_t GetCount() const;
    // std::out_of_range for an index outside the list.
    const Complex& GetAt(std::int32_t index) const;
    // The index of the first element whose parts equal z's, units included;
    // -1 when none. MathException 157 when a compared part is NaN.
    std::int32_t Find(const Complex& z) const;
    // Every element divided by z; on a failure the list stays as it was.
    void DivideAll(const Complex& z);

    void SetPrecisionDigits(std::int32_t digits);
    void LimitPrecisionDigits(std::int32_t digits);
    void IncreasePrecisionDigit();
    void DecreasePrecisionDigit();
    // Of the first element; std::out_of_range for an empty list.
    std::int32_t GetPrecisionDigits() const;
    std::int32_t GetPrecisionBits() const;

private:
    std::vector<Complex> values_;
};

}  // namespace tq
