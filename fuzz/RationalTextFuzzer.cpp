// Rational::SetFromText on any text: a text it refuses leaves the value and
// units, and what it reads, written as a fraction, reads back as the same
// value.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "numbers/Rational.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const tq::Rational before(-7, tq::CompoundNumberMeasure(u"m", 1));
    tq::Rational q = before;
    if (!q.SetFromText(input.RestAsText())) {
        tq::fuzz::Check(mpq_equal(q.Get(), before.Get()) && q.GetMeasure() == before.GetMeasure());
        return 0;
    }
    tq::fuzz::Check(tq::IsDimensionless(q.GetMeasure()));
    tq::Rational back;
    tq::fuzz::Check(back.SetFromText(q.ToText()) && mpq_equal(back.Get(), q.Get()));
    return 0;
}
