#!/usr/bin/python3
"""Writes tests/formula/tree/ResultDigitsExpected.inc: how a result shows a
value, rounded once to its significant digits, from mpmath's digits of the
exact value. Run once from the repository root; the output is committed."""

import os
import sys
from fractions import Fraction

os.environ["MPMATH_NOGMPY"] = "1"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mpmath import mp, mpf  # noqa: E402

import mpref  # noqa: E402

# (numerator, denominator, precision, exponent threshold)
CASES = [
    ("123456", "1000", 3, 5),          # 123.456 at Precision 3
    ("100", "3", 15, 5),               # 100/3 at 15
    ("12345678", "10000", 10, 5),      # 1234.5678
    ("1234567", "10", 10, 5),          # 123456.7
    ("12", "10000000", 10, 5),         # 0.0000012
    ("123", "100000", 10, 5),          # 0.00123
    ("5", "100", 10, 5),               # 0.05
    ("-2", "1", 10, 5),
    ("99999999999999", "100000000000000", 10, 5),  # 0.99999999999999 rounds to 1
    ("2", "3", 1, 5),
    ("12345", "1", 3, 5),              # whole places beyond the digits
    ("99996", "10000", 4, 5),          # rounding reaches the next decade
    ("-1", "7", 20, 5),
    ("10" + "0" * 299, "1", 5, 5),     # 10^300
    ("1", "3" + "0" * 40, 8, 5),       # 1/(3 * 10^40)
    ("314159", "100000", 6, 0),        # every value in powers of ten
    ("1", "8", 100, 5),
    ("100", "1", 10, 5),               # a whole number of fewer digits than shown
    ("999996", "100", 3, 5),           # 9999.96: rounding reaches the threshold
    ("999997", "10", 3, 5),            # 99999.7: rounding carries past it
    ("-12345678", "1", 4, 3),          # negative in powers of ten
    ("333333", "1000000", 2, 3),       # 0.333333 under a small threshold
]


def split(value, precision, exp_count):
    """(negative, mantissa, exponent negative, exponent) as the display shows
    the value."""
    sign, digits, e = mpref.digits(value, precision)
    digits = digits.rstrip("0") or "0"
    a = min(exp_count, 100)
    if 1 <= e <= a:
        digits = digits.ljust(e, "0")
        return sign == "-", digits[:e] + "." + digits[e:], False, ""
    if e >= 1:
        return sign == "-", digits[0] + "." + digits[1:], False, str(e - 1)
    if -e < a:
        return sign == "-", "0." + "0" * (-e) + digits, False, ""
    return sign == "-", digits[0] + "." + digits[1:], True, str(1 - e)


def main():
    rows = []
    for num, den, precision, exp_count in CASES:
        mp.dps = precision + 400
        exact = Fraction(int(num), int(den))
        value = mpf(exact.numerator) / mpf(exact.denominator)
        negative, mantissa, exp_negative, exponent = split(value, precision, exp_count)
        rows.append('    {"%s", "%s", %d, %d, %s, u"%s", %s, u"%s"},' % (
            num, den, precision, exp_count, "true" if negative else "false", mantissa,
            "true" if exp_negative else "false", exponent))
    mpref.write_cases("tests/formula/tree/ResultDigitsExpected.inc", "tools/gen_display_expected.py",
                      "inline const DigitsCase kDigitsCases[]", rows)


if __name__ == "__main__":
    main()
