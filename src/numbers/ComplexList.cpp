/*
 * Keeps the values in a vector that grows only through Add, in call order. Division and precision
 * changes run through ForEachValue, so they reach either the whole list or none of it.
 */
#include "numbers/ComplexList.h"

#include <stdexcept>

namespace tq {

namespace {

// Applies an operation to a copy of every element and keeps the copies only
// when all succeeded.
template <class F>
void ForEachValue(std::vector<Complex>& values, F&& operation) {
    std::vector<Complex> changed = values;
    for (auto& z : changed)
        operation(z);
    // References handed out by GetAt before this point refer to the old elements, which die with
    // the local vector.
    values.swap(changed);
}

}  // namespace

void ComplexList::Add(Complex z) {
    values_.push_back(std::move(z));
}

std::int32_t ComplexList::GetCount() const {
    return static_cast<std::int32_t>(values_.size());
}

const Complex& ComplexList::GetAt(std::int32_t index) const {
    // Checked before the cast, which would turn -1 into a huge unsigned index; at() rejects the
    // upper end.
    if (index < 0)
        throw std::out_of_range("ComplexList index");
    return values_.at(static_cast<std::size_t>(index));
}

std::int32_t ComplexList::Find(const Complex& z) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Complex& v = values_[i];
        // Imaginary parts are compared only where the real parts are equal, so a NaN there can go
        // unnoticed.
        if (v.RealPart() == z.RealPart() && v.ImagPart() == z.ImagPart())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void ComplexList::DivideAll(const Complex& z) {
    // z may be an element of this list: only copies are divided.
    ForEachValue(values_, [&](Complex& v) { v /= z; });
}

void ComplexList::SetPrecisionDigits(std::int32_t digits) {
    ForEachValue(values_, [&](Complex& v) { v.SetPrecisionDigits(digits); });
}

void ComplexList::LimitPrecisionDigits(std::int32_t digits) {
    ForEachValue(values_, [&](Complex& v) { v.LimitPrecisionDigits(digits); });
}

void ComplexList::IncreasePrecisionDigit() {
    ForEachValue(values_, [](Complex& v) { v.IncreasePrecisionDigit(); });
}

void ComplexList::DecreasePrecisionDigit() {
    ForEachValue(values_, [](Complex& v) { v.DecreasePrecisionDigit(); });
}

std::int32_t ComplexList::GetPrecisionDigits() const {
    return GetAt(0).GetPrecisionDigits();
}

std::int32_t ComplexList::GetPrecisionBits() const {
    return GetAt(0).GetPrecisionBits();
}

}  // namespace tq
