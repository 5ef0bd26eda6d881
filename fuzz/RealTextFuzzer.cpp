// Real::SetFromText on any text at any precision: a text it refuses leaves
// the object exactly as it was; whatever it reads has no units, and its
// document text reads back as the same value.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "numbers/Real.h"
#include "text/StringHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const tq::Real before(input.Precision(), 7, tq::CompoundNumberMeasure(u"m", 2));
    tq::Real x = before;
    if (!x.SetFromText(input.RestAsText())) {
        tq::fuzz::Check(mpfr_equal_p(x.Mpfr(), before.Mpfr()) &&
                        x.GetPrecisionBits() == before.GetPrecisionBits() &&
                        x.GetMeasure() == before.GetMeasure());
        return 0;
    }
    tq::fuzz::Check(tq::IsDimensionless(x.GetMeasure()));
    tq::Real back(x.GetPrecisionBits());
    tq::fuzz::Check(back.SetFromCString(tq::NarrowString(x.ToText())));
    tq::fuzz::Check(mpfr_equal_p(back.Mpfr(), x.Mpfr()) || (back.IsNaN() && x.IsNaN()));
    return 0;
}
