#!/usr/bin/python3
"""Writes tests/numbers/IntegerExpected.inc, RationalExpected.inc and
DecimalExpected.inc: expected values of the Integer and Rational tests, computed
with mpmath (pure-Python backend) and Python's fractions module so that they do
not come from GMP. Run once from the repository root; the output is committed."""

from fractions import Fraction

import mpmath
from mpmath import mp

mp.dps = 400


def exact_int(x):
    """An mpmath value that must be a whole number, as Python int."""
    r = int(mpmath.nint(x))
    assert mpmath.mpf(r) == x, x
    return r


def integer_cases():
    # (name, base, exponent) for powers; factorials by count.
    pows = [("2^100", 2, 100), ("(-3)^41", -3, 41), ("10^60", 10, 60), ("(-1)^7", -1, 7)]
    facts = [20, 0, 1, 30, 100]
    out = []
    out.append("// Integer powers: base, exponent, decimal result.")
    out.append("inline const IntegerPowCase kIntegerPowCases[] = {")
    for _, b, e in pows:
        out.append(f'    {{{b}, {e}u, "{exact_int(mpmath.power(b, e))}"}},')
    out.append("};")
    out.append("// Integer arithmetic: x, y, x + y, x - y, x * y.")
    out.append("inline const IntegerArithmeticCase kIntegerArithmeticCases[] = {")
    pairs = [(2147483647, 1), (-2147483648, 2147483647),
             (123456789012345678901234567890, -987654321098765432109876543210),
             (2147483645, 2147483645),
             # Around one 64-bit limb's magnitude: results that just fit it,
             # that just pass it, and a two-limb operand with a one-limb result.
             (2**64 - 1, 1), (-(2**64 - 1), -1), (2**64 - 1, 2**64 - 1), (2**63, -(2**63)),
             (-(2**64 - 1), 2**64 - 1), (2**32, 2**32), (4294967295, 4294967297),
             (0, -(2**64 - 1)), (2**64, -1), (-(2**64), 2**64 - 1)]
    for x, y in pairs:
        mx, my = mpmath.mpf(x), mpmath.mpf(y)
        out.append(f'    {{u"{x}", u"{y}", "{exact_int(mx + my)}", "{exact_int(mx - my)}", '
                   f'"{exact_int(mx * my)}"}},')
    out.append("};")
    out.append("// Integer factorials: count, decimal result.")
    out.append("inline const IntegerFactorialCase kIntegerFactorialCases[] = {")
    for n in facts:
        out.append(f'    {{{n}, "{exact_int(mpmath.factorial(n))}"}},')
    out.append("};")
    return out


def rational_cases():
    from mpmath.rational import mpq

    def q(text):
        n, _, d = text.partition("/")
        return mpq(int(n), int(d or "1"))

    def show(v):
        num, den = v._mpq_
        if den < 0:  # mpq's powers may leave the sign below the line
            num, den = -num, -den
        return f"{num}/{den}" if den != 1 else f"{num}"

    pairs = [("1/2", "1/3"), ("-7/4", "5/6"), ("3", "-3/2"), ("0", "9/7"),
             ("123456789012345678901/1000", "-98765432109876543210/77"),
             # Parts at the edges of 32 bits, where short operands end.
             ("-2147483648/2147483647", "-2147483648/2147483645"),
             ("2147483647", "-2147483648"), ("2147483647/2", "1/2147483647"),
             ("-1/2147483647", "-2147483648/3"), ("-2147483648", "2147483648"),
             ("2147483648/2147483647", "-1/2"), ("-6/35", "10/21"),
             # Parts at the edges of 64 bits, where a value's own limbs end.
             ("9223372036854775807", "-9223372036854775808/3"),
             ("-9223372036854775808", "1/9223372036854775807"),
             ("18446744073709551615/2", "-1/18446744073709551616")]
    out = ["// Rational arithmetic: x, y, x + y, x - y, x * y, x / y (empty when y is 0).",
           "inline const RationalArithmeticCase kRationalArithmeticCases[] = {"]
    for a, b in pairs:
        x, y = q(a), q(b)
        quotient = show(x * y ** -1) if y != 0 else ""
        out.append(f'    {{u"{a}", u"{b}", u"{show(x + y)}", u"{show(x - y)}", '
                   f'u"{show(x * y)}", u"{quotient}"}},')
    out.append("};")
    powers = [("2/3", -2), ("-3/2", 5), ("7/5", -3), ("-1", -2147483647), ("1/10", 30)]
    out.append("// Rational powers: x, n, x^n.")
    out.append("inline const RationalPowCase kRationalPowCases[] = {")
    for a, n in powers:
        x = q(a)
        out.append(f'    {{u"{a}", {n}, u"{show(x ** n)}"}},')
    out.append("};")
    return out


def decimal_cases():
    # Decimal texts with fraction and exponent, read exactly by Python's own
    # decimal-to-fraction conversion.
    texts = ["1.25e-3", "-4.5E+10", "12e3", "0.000e5", "-0", "007.50", "1.", ".5",
             "2.5e-1", "5e-1", "-2.5e-3", "1e-20", "123.456e2", "6.02214076e23",
             "1e0", "1E-0", "1e+0003", "10e-1", "1200e-2", "0.1e1", "1.5e1",
             "3.14159e5", "314159e-5", "-1.0000000000000000000001e22",
             "98765432109876543210.0123456789e-7"]
    out = ["// Exact decimal readings: text, value as n/d or n, whether it is whole.",
           "inline const DecimalCase kDecimalCases[] = {"]
    for text in texts:
        v = Fraction(text)
        shown = f"{v.numerator}/{v.denominator}" if v.denominator != 1 else f"{v.numerator}"
        whole = "true" if v.denominator == 1 else "false"
        out.append(f'    {{u"{text}", u"{shown}", {whole}}},')
    out.append("};")
    return out


HEADER = """// Generated by tools/gen_exact_expected.py from mpmath and Python's fractions; do not edit.
// Included by its test after the case structs.
"""


def main():
    for name, cases in (("Integer", integer_cases), ("Rational", rational_cases),
                        ("Decimal", decimal_cases)):
        with open(f"tests/numbers/{name}Expected.inc", "w") as f:
            f.write("\n".join([HEADER] + cases()) + "\n")


if __name__ == "__main__":
    main()
