#!/usr/bin/python3
"""Writes tests/numbers/PrecisionExpected.inc, RealExpected.inc and
RealFunctionsExpected.inc: the expected precisions and exact texts of the Real tests, computed with mpmath
and exact Python fractions, so that they do not come from MPFR. Run once from
the repository root; the output is committed."""

import os
import sys
from fractions import Fraction

os.environ["MPMATH_NOGMPY"] = "1"
import mpmath  # noqa: E402
from mpmath import mp  # noqa: E402

LOG2_10 = None


def setup():
    global LOG2_10
    mp.prec = 400
    LOG2_10 = mpmath.log(10, 2)


# --- exact binary and decimal rounding on fractions ---

def floor_log2(a):
    """e with 2^e <= a < 2^(e+1), for a > 0."""
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    return e


def round_half(n, rem, half_even):
    """n plus rounding of the fraction rem in [0, 1)."""
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and (not half_even or n % 2 == 1)):
        return n + 1
    return n


def round_bin(v, bits, half_even=True):
    """v rounded to nearest at `bits` significant bits."""
    if v == 0:
        return Fraction(0)
    sign = -1 if v < 0 else 1
    a = abs(v)
    shift = floor_log2(a) + 1 - bits
    scaled = a / Fraction(2) ** shift
    n = scaled.numerator // scaled.denominator
    n = round_half(n, scaled - n, half_even)
    return sign * n * Fraction(2) ** shift


def min_bits(v):
    """Significant bits of an exact binary fraction."""
    if v == 0:
        return 0
    n = abs(v.numerator)
    while n % 2 == 0:
        n //= 2
    return n.bit_length()


def decimal_digits(v, count):
    """(digits, e) with |v| = 0.digits * 10^e, rounded half-even to count digits."""
    if v == 0:
        return "0" * count, 0
    a = abs(v)
    e = len(str(a.numerator // a.denominator)) if a >= 1 else 0
    while Fraction(10) ** e <= a:
        e += 1
    while Fraction(10) ** (e - 1) > a:
        e -= 1
    scaled = a * Fraction(10) ** (count - e)
    n = scaled.numerator // scaled.denominator
    n = round_half(n, scaled - n, True)
    if n == 10 ** count:
        n //= 10
        e += 1
    return str(n), e


def text_digits(bits):
    """How many digits the exact text form of a value of `bits` bits has."""
    return 1 + int(mpmath.ceil(bits * mpmath.log(2, 10)))


def to_text(v, bits):
    """The exact document text of the value v held at `bits` bits."""
    digits, e = decimal_digits(v, text_digits(bits))
    sign = "-" if v < 0 else ""
    text = sign + digits[0] + "." + digits[1:]
    if v != 0:
        shown = e - 1
        text += ("e-" if shown < 0 else "e+") + f"{abs(shown):02d}"
    return text


def frac(mpf_value):
    """An mpmath number as an exact fraction."""
    man, exp = mpmath.mpf(mpf_value).man_exp
    return Fraction(man) * Fraction(2) ** exp


def exact_decimal(text):
    return Fraction(text)


# --- precision ---

def digits_to_bits(d):
    return 4 + int(mpmath.ceil(d * LOG2_10))


def bits_to_digits(b):
    d = 0
    if b < 4:
        return 0
    d = int(mpmath.floor((b - 4) / LOG2_10))
    while digits_to_bits(d + 1) <= b:
        d += 1
    while d > 0 and digits_to_bits(d) > b:
        d -= 1
    return d


def precision_table():
    out = ["// DigitsToBits: digits, bits (4 + ceil(digits * log2 10)).",
           "inline constexpr DigitsBitsCase kDigitsToBitsCases[] = {"]
    for d in list(range(0, 41)) + [99, 100, 101, 1000, 4567, 100000, 646456991]:
        out.append(f"    {{{d}, {digits_to_bits(d)}}},")
    out.append("};")
    out.append("// BitsToDigits: bits, digits (the most d with DigitsToBits(d) <= bits).")
    out.append("inline constexpr DigitsBitsCase kBitsToDigitsCases[] = {")
    for b in list(range(1, 80)) + [106, 107, 333, 3322, 3324, 65536, 2147483645, 2147483646]:
        out.append(f"    {{{bits_to_digits(b)}, {b}}},")
    out.append("};")
    return out


# --- text forms and arithmetic ---

POW2_M200 = str(Fraction(1, 2 ** 200).numerator * 5 ** 200)
POW2_M200 = "0." + "0" * (200 - len(POW2_M200)) + POW2_M200

TEXT_CASES = [
    ("1234.5", 53), ("-0.001", 53), ("0.1", 53), ("0", 53), ("7", 3),
    ("0.333333333333333333333333333333333333", 100), ("1e-300", 53),
    ("6.02214076e23", 200), ("-98765.4321", 20), ("1e1000", 64),
]

# (op, x, x bits, y, y bits); y bits is ignored for the int and double forms.
ARITHMETIC_CASES = [
    ("+", "0.1", 53, "0.2", 53),
    ("+", str(2 ** 100), 53, "1", 53),
    ("+", "1", 53, POW2_M200, 53),
    ("+", "3.14159265358979323846", 53, "-3.14159265358979323846", 53),
    ("+", "1e30", 53, "-1e-30", 80),
    ("-", "1", 53, POW2_M200, 53),
    ("-", "0.3", 53, "0.1", 53),
    ("*", "3.14159265358979323846", 53, "2.71828182845904523536", 53),
    ("*", "0.1", 53, "0.1", 53),
    ("*", "1.5", 53, "-2.25", 53),
    ("*", "3.14159265358979323846", 333, "2.71828182845904523536", 333),
    ("/", "1", 53, "3", 53),
    ("/", "2", 53, "0.1", 70),
    ("+n", str(2 ** 60), 53, "1", 0),
    ("+n", "0.1", 53, "-2147483648", 0),
    ("n-", "0.1", 53, "1", 0),
    ("*n", "0.1", 53, "3", 0),
    ("*n", "0.1", 53, "-2147483647", 0),
    ("*f", "0.1", 53, "0.1", 0),
    ("/n", "1", 53, "7", 0),
    ("/f", "1", 53, "0.1", 0),
    ("n/", "0.1", 53, "1", 0),
]


def simulate(op, x, px, y, py):
    """Precision and exact value of a Real operation."""
    if op in ("+", "*"):
        start = max(px, py) + (1 if op == "+" else 2)
        exact = x + y if op == "+" else x * y
    elif op in ("+n", "*n", "*f"):
        start = px
        exact = x + y if op == "+n" else x * y
    elif op == "-":
        start = max(px, py) + 1
        return start, round_bin(x - y, start)
    elif op == "/":
        start = max(px, py) + 2
        return start, round_bin(x / y, start)
    elif op == "n-":
        return px, round_bin(y - x, px)
    elif op in ("/n", "/f"):
        return px, round_bin(x / y, px)
    elif op == "n/":
        return px, round_bin(y / x, px)
    else:
        raise ValueError(op)
    m = min_bits(exact)
    bits = start if m <= start else start + (m - start + 4) // 5 * 5
    return bits, exact


def y_value(op, text):
    if op.endswith("f"):
        return Fraction(float(text))
    return Fraction(text)


def text_and_arithmetic_tables():
    out = ["// Exact texts: value read at bits, text written back.",
           "inline const TextCase kTextCases[] = {"]
    for text, bits in TEXT_CASES:
        v = round_bin(exact_decimal(text), bits)
        out.append(f'    {{"{text}", {bits}, u"{to_text(v, bits)}"}},')
    out.append("};")

    out.append("// SetFromText of a 30-character text on a 53-bit value: bits, text.")
    thirty = "3.14159265358979323846264338327"[:30]
    bits = digits_to_bits(31)
    out.append(f'inline const TextCase kThirtyCharacterText = {{"{thirty}", {bits}, '
               f'u"{to_text(round_bin(exact_decimal(thirty), bits), bits)}"}};')
    tenth = to_text(round_bin(Fraction(1, 10), 53), 53)
    bits = digits_to_bits(len(tenth) + 1)
    out.append(f'inline const TextCase kTenthReadBack = {{"{tenth}", {bits}, '
               f'u"{to_text(round_bin(exact_decimal(tenth), bits), bits)}"}};')

    out.append("// Arithmetic: op, x, x bits, y, y bits, result bits, result text.")
    out.append("inline const ArithmeticCase kArithmeticCases[] = {")
    for op, xt, px, yt, py in ARITHMETIC_CASES:
        x = round_bin(exact_decimal(xt), px)
        y = round_bin(exact_decimal(yt), py) if op in "+-*/" else y_value(op, yt)
        bits, value = simulate(op, x, px, y, py)
        out.append(f'    {{"{op}", "{xt}", {px}, "{yt}", {py}, {bits}, u"{to_text(value, bits)}"}},')
    out.append("};")
    return out


def write(path, lines, what):
    header = [f"// Generated by tools/gen_real_expected.py ({what}); do not edit.", ""]
    with open(path, "w") as f:
        f.write("\n".join(header + lines) + "\n")


def main():
    setup()
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    write(os.path.join(root, "tests/numbers/PrecisionExpected.inc"), precision_table(),
          "mpmath")
    write(os.path.join(root, "tests/numbers/RealExpected.inc"), text_and_arithmetic_tables(),
          "mpmath and exact fractions")


if __name__ == "__main__":
    main()
