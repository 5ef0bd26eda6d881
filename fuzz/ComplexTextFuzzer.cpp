// Complex::SetFromText on any text at any precision: it reads what the Real
// reader reads, into the real part, and the imaginary part becomes a plain 0
// at its precision; a text it refuses leaves both parts.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "numbers/Complex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const std::int32_t bits = input.Precision();
    const std::u16string text = input.RestAsText();
    const tq::Complex before(bits, 3, 4);
    tq::Complex z = before;
    tq::Real x(bits, 3);
    const bool read = z.SetFromText(text);
    tq::fuzz::Check(read == x.SetFromText(text));

    const tq::Real& re = z.RealPart();
    const tq::Real& im = z.ImagPart();
    if (!read) {
        tq::fuzz::Check(mpfr_equal_p(re.Mpfr(), before.RealPart().Mpfr()) &&
                        mpfr_equal_p(im.Mpfr(), before.ImagPart().Mpfr()) &&
                        re.GetPrecisionBits() == bits && im.GetPrecisionBits() == bits);
        return 0;
    }
    tq::fuzz::Check(mpfr_equal_p(re.Mpfr(), x.Mpfr()) || (re.IsNaN() && x.IsNaN()));
    tq::fuzz::Check(re.GetPrecisionBits() == x.GetPrecisionBits());
    tq::fuzz::Check(im.IsZero() && im.GetPrecisionBits() == re.GetPrecisionBits());
    return 0;
}
