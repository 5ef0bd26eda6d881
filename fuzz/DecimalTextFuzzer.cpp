// The exact decimal readers on any text: ParseWholeDecimal reads exactly the
// texts ParseExactDecimal reads to a whole number, as the same number, and the
// Real reader reads each such text as that value correctly rounded.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "FuzzInput.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const std::int32_t bits = input.Precision();
    const std::u16string text = input.RestAsText();
    const std::optional<tq::Rational> q = tq::ParseExactDecimal(text);
    const std::optional<tq::Integer> n = tq::ParseWholeDecimal(text);
    const bool whole = q && mpz_cmp_ui(mpq_denref(q->Get()), 1) == 0;
    tq::fuzz::Check(n.has_value() == whole);
    if (!q)
        return 0;
    if (n)
        tq::fuzz::Check(mpz_cmp(n->Get(), mpq_numref(q->Get())) == 0);

    tq::Real x(bits);
    tq::fuzz::Check(x.SetFromText(text));
    tq::Real rounded(x.GetPrecisionBits());
    mpfr_set_q(rounded.Mpfr(), q->Get(), MPFR_RNDN);
    tq::fuzz::Check(mpfr_equal_p(x.Mpfr(), rounded.Mpfr()));
    return 0;
}
