#!/usr/bin/python3
"""Writes tests/numbers/PrecisionExpected.inc, RealExpected.inc and
RealFunctionsExpected.inc: the expected precisions and exact texts of the Real tests, computed with mpmath
and exact Python fractions, so that they do not come from MPFR. Run once from
the repository root; the output is committed."""

import math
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
    sign, man, exp, _ = mpmath.mpf(mpf_value)._mpf_
    return (-1 if sign else 1) * Fraction(man) * Fraction(2) ** exp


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


# --- functions: the precision rules of the Real operations, simulated ---



class R:
    """A Real: precision in bits and exact binary value."""

    def __init__(self, bits, value):
        self.bits, self.value = bits, Fraction(value)


def read(text, bits):
    return R(bits, round_bin(Fraction(text), bits))


def grow_exact(start, exact):
    m = min_bits(exact)
    return R(start if m <= start else start + (m - start + 4) // 5 * 5, exact)


def mul(a, b):
    return grow_exact(max(a.bits, b.bits) + 2, a.value * b.value)


def mul_n(a, n):
    return grow_exact(a.bits, a.value * n)


def div(a, b):
    bits = max(a.bits, b.bits) + 2
    return R(bits, round_bin(a.value / b.value, bits))


def div_n(a, n):
    return R(a.bits, round_bin(a.value / n, a.bits))


def n_div(n, a):
    return R(a.bits, round_bin(n / a.value, a.bits))


def sub(a, b):
    bits = max(a.bits, b.bits) + 1
    return R(bits, round_bin(a.value - b.value, bits))


def mpf_of(v):
    return mpmath.mpf(v.numerator) / mpmath.mpf(v.denominator)


def high(fn, *args, extra=600):
    """fn of the exact arguments, as a fraction accurate far beyond every step."""
    bits = max(a.bits for a in args)
    with mpmath.workprec(bits + extra):
        return frac(fn(*[mpf_of(a.value) for a in args]))


def pi(bits):
    return R(bits, round_bin(high(lambda _: +mpmath.pi, R(bits, 0)), bits))


def grow(fn, *args, start=None):
    """Growth: the first precision start + 5k at which rounding to nearest does
    not fall below the exact value."""
    start = start or args[0].bits
    exact = high(fn, *args)
    q = start
    while True:
        r = round_bin(exact, q)
        if r >= exact:
            return R(q, r)
        q += 5
        assert q < start + 500, "beyond the accuracy of the reference value"


def once(fn, x):
    return R(x.bits, round_bin(high(fn, x), x.bits))


# The guard bits of pi in an angle conversion, whose product is then rounded
# once at the argument's precision.
CONVERSION_GUARD_BITS = 32


def converted(x, factor):
    f = factor(pi(x.bits + CONVERSION_GUARD_BITS))
    return R(x.bits, round_bin(f.value * x.value, x.bits))


def deg_to_rad(x):
    return converted(x, lambda p: div_n(p, 180))


def rad_to_deg(x):
    return converted(x, lambda p: n_div(180, p))


def grad_to_rad(x):
    return converted(x, lambda p: div_n(p, 200))


def rad_to_grad(x):
    return converted(x, lambda p: n_div(200, p))


def from_rad(x, m):
    return rad_to_deg(x) if m == 1 else rad_to_grad(x) if m == 2 else x


def pow_real(x, y):
    bits = max(x.bits, y.bits)
    r = grow(mpmath.power, x, y, start=bits)
    return R(bits, round_bin(r.value, bits))


def round_half_away(v):
    n = abs(v)
    whole = n.numerator // n.denominator
    if n - whole >= Fraction(1, 2):
        whole += 1
    return whole if v >= 0 else -whole


def trunc(v):
    n = abs(v)
    whole = n.numerator // n.denominator
    return whole if v >= 0 else -whole


def factorial(x):
    n = int(x.value)
    return R(x.bits, round_bin(Fraction(math.factorial(n)), x.bits))


# Trigonometric functions in degrees and grads are those of the angle itself:
# exact at the whole angles where the value is rational, and grown from the
# precision that the conversion of x to radians has.
TURN = {1: 360, 2: 400}
# sin of t full turns where it is rational.
SIN_OF_TURNS = {Fraction(0): 0, Fraction(1, 12): Fraction(1, 2), Fraction(1, 4): 1,
                Fraction(5, 12): Fraction(1, 2), Fraction(1, 2): 0,
                Fraction(7, 12): Fraction(-1, 2), Fraction(3, 4): -1,
                Fraction(11, 12): Fraction(-1, 2)}


def exact_in_turns(name, x, m):
    """The function of x read in the measure m as an exact fraction, or None
    where it is irrational."""
    t = (x.value / TURN[m]) % 1
    s = SIN_OF_TURNS.get(t)
    c = SIN_OF_TURNS.get((t + Fraction(1, 4)) % 1)
    tan = {Fraction(1, 8): 1, Fraction(3, 8): -1, Fraction(5, 8): 1, Fraction(7, 8): -1}
    if name in ("Tan", "Cot") and t in tan:
        return Fraction(tan[t])
    num, den = {"Sin": (s, 1), "Cos": (c, 1), "Tan": (s, c), "Cot": (c, s), "Sec": (1, c),
                "Csc": (1, s)}[name]
    if num is None or den is None or den == 0:
        return None
    return Fraction(num) / den


def in_turns(name, fn, x, m):
    start = x.bits
    exact = exact_in_turns(name, x, m)
    if exact is None:
        with mpmath.workprec(start + 600):
            exact = frac(fn(mpf_of(x.value) * mpmath.pi * 2 / TURN[m]))
    q = start
    while True:
        r = round_bin(exact, q)
        if r >= exact:
            return R(q, r)
        q += 5


def trigonometric(name, fn):
    return lambda x, y, m: grow(fn, x) if m == 0 else in_turns(name, fn, x, m)


# Inverse functions in degrees and grads: the precision of the radians
# converted, the value of the angle itself (asin 0.5 is exactly 30 degrees).
# u is the exact argument; start the precision growth begins at.
EXACT_ANGLES = {  # turns of asin, acos and atan at their rational angles
    "asin": {Fraction(0): Fraction(0), Fraction(1, 2): Fraction(1, 12), Fraction(1): Fraction(1, 4)},
    "acos": {Fraction(1): Fraction(0), Fraction(1, 2): Fraction(1, 6), Fraction(0): Fraction(1, 4),
             Fraction(-1, 2): Fraction(1, 3), Fraction(-1): Fraction(1, 2)},
    "atan": {Fraction(0): Fraction(0), Fraction(1): Fraction(1, 8)},
}
INVERSE = {"asin": mpmath.asin, "acos": mpmath.acos, "atan": mpmath.atan}


def inverse_circular(kind, u, start, m):
    with mpmath.workprec(start + 600):
        radians = frac(INVERSE[kind](mpf_of(u)))
    q = start
    while round_bin(radians, q) < radians:
        q += 5
    rad = R(q, round_bin(radians, q))
    if m == 0:
        return rad
    bits = rad.bits
    table = EXACT_ANGLES[kind]
    if kind != "acos" and -u in table:
        turns = -table[-u]
    else:
        turns = table.get(u)
    if turns is None:
        with mpmath.workprec(bits + 600):
            value = frac(INVERSE[kind](mpf_of(u)) * TURN[m] / (2 * mpmath.pi))
    else:
        value = turns * TURN[m]
    return R(bits, round_bin(value, bits))


def arccot(x, m):
    """The precision of the quarter turn minus ArcTan, the value of the angle
    of (x, 1) itself."""
    quarter = div_n(pi(x.bits), 2) if m == 0 else R(x.bits, 90 if m == 1 else 100)
    bits = sub(quarter, inverse_circular("atan", x.value, x.bits, m)).bits
    if m != 0 and x.value in (0, 1, -1):
        value = (Fraction(1, 4) - Fraction(x.value, 8)) * TURN[m]
    else:
        with mpmath.workprec(bits + 600):
            angle = mpmath.pi / 2 - mpmath.atan(mpf_of(x.value))
            value = frac(angle if m == 0 else angle * TURN[m] / (2 * mpmath.pi))
    return R(bits, round_bin(value, bits))


def root(x, n):
    """A whole index and a positive x: the correctly rounded root at the
    precision of the power."""
    inverse = n_div(1, n)
    if x.value <= 0 or n.value.denominator != 1:
        return pow_real(x, inverse)
    bits = max(x.bits, inverse.bits)
    with mpmath.workprec(bits + 600):
        value = frac(mpmath.root(mpf_of(x.value), int(n.value)))
    return R(bits, round_bin(value, bits))


def of_reciprocal(fn, x):
    """fn once at x's precision of the exact 1 / x."""
    with mpmath.workprec(x.bits + 600):
        return R(x.bits, round_bin(frac(fn(1 / mpf_of(x.value))), x.bits))


FUNCTIONS = {
    # name: (arguments, function of (x, y, m))
    "Exp": lambda x, y, m: grow(mpmath.exp, x),
    "Ln": lambda x, y, m: grow(mpmath.ln, x),
    "Log10": lambda x, y, m: div(grow(mpmath.ln, x), grow(mpmath.ln, read("10", x.bits))),
    "LogBase": lambda x, y, m: div(grow(mpmath.ln, y), grow(mpmath.ln, x)),
    "Pow": lambda x, y, m: pow_real(x, y),
    "PowLong": lambda x, y, m: grow(lambda a: mpmath.power(a, int(y.value)), x),
    "Sqrt": lambda x, y, m: grow(mpmath.sqrt, x),
    "Root": lambda x, y, m: root(x, y),
    "Abs": lambda x, y, m: R(x.bits, abs(x.value)),
    "Trunc": lambda x, y, m: R(x.bits, trunc(x.value)),
    "Frac": lambda x, y, m: R(x.bits, round_bin(x.value - trunc(x.value), x.bits)),
    "Round": lambda x, y, m: R(x.bits, round_half_away(x.value)),
    "Factorial": lambda x, y, m: factorial(x),
    "ConstPi": lambda x, y, m: pi(x.bits),
    "ConstE": lambda x, y, m: grow(mpmath.exp, R(x.bits, 1)),
    "DegToRad": lambda x, y, m: deg_to_rad(x),
    "RadToDeg": lambda x, y, m: rad_to_deg(x),
    "GradToRad": lambda x, y, m: grad_to_rad(x),
    "RadToGrad": lambda x, y, m: rad_to_grad(x),
    "DegToGrad": lambda x, y, m: div_n(mul_n(x, 10), 9),
    "GradToDeg": lambda x, y, m: div_n(mul_n(x, 9), 10),
    "AngleFromMinutes": lambda x, y, m: from_rad(deg_to_rad(div_n(x, 60)), 0) if m == 0
    else div_n(x, 60) if m == 1 else div_n(mul_n(div_n(x, 60), 10), 9),
    "AngleFromSeconds": lambda x, y, m: deg_to_rad(div_n(x, 3600)) if m == 0
    else div_n(x, 3600) if m == 1 else div_n(mul_n(div_n(x, 3600), 10), 9),
    "AngleFromRadians": lambda x, y, m: from_rad(x, m),
    "AngleFromDegrees": lambda x, y, m: deg_to_rad(x) if m == 0
    else x if m == 1 else div_n(mul_n(x, 10), 9),
    "AngleFromGrads": lambda x, y, m: grad_to_rad(x) if m == 0
    else div_n(mul_n(x, 9), 10) if m == 1 else x,
    "Sin": trigonometric("Sin", mpmath.sin),
    "Cos": trigonometric("Cos", mpmath.cos),
    "Tan": trigonometric("Tan", mpmath.tan),
    "Cot": trigonometric("Cot", mpmath.cot),
    "Sec": trigonometric("Sec", mpmath.sec),
    "Csc": trigonometric("Csc", mpmath.csc),
    "ArcSin": lambda x, y, m: inverse_circular("asin", x.value, x.bits, m),
    "ArcCos": lambda x, y, m: inverse_circular("acos", x.value, x.bits, m),
    "ArcTan": lambda x, y, m: inverse_circular("atan", x.value, x.bits, m),
    "ArcCot": lambda x, y, m: arccot(x, m),
    "ArcSec": lambda x, y, m: inverse_circular("acos", 1 / x.value, x.bits, m),
    "ArcCsc": lambda x, y, m: inverse_circular("asin", 1 / x.value, x.bits, m),
    "Sinh": lambda x, y, m: grow(mpmath.sinh, x),
    "Cosh": lambda x, y, m: grow(mpmath.cosh, x),
    "Tanh": lambda x, y, m: grow(mpmath.tanh, x),
    "Coth": lambda x, y, m: grow(mpmath.coth, x),
    "Sech": lambda x, y, m: grow(mpmath.sech, x),
    "Csch": lambda x, y, m: grow(mpmath.csch, x),
    "ArSinh": lambda x, y, m: once(mpmath.asinh, x),
    "ArCosh": lambda x, y, m: once(mpmath.acosh, x),
    "ArTanh": lambda x, y, m: once(mpmath.atanh, x),
    "ArCoth": lambda x, y, m: of_reciprocal(mpmath.atanh, x),
    "ArSech": lambda x, y, m: of_reciprocal(mpmath.acosh, x),
    "ArCsch": lambda x, y, m: of_reciprocal(mpmath.asinh, x),
}

# (function, x, y, angle measure); every case runs at 53 and at 333 bits.
def quarter_turns(k):
    """k pi/2 as a text of 120 digits, far past every precision read."""
    with mpmath.workdps(130):
        return mpmath.nstr(k * mpmath.pi / 2, 120, strip_zeros=False)


FUNCTION_CASES = [
    ("Exp", "0.7", "", 0), ("Exp", "-12.5", "", 0), ("Exp", "1e-30", "", 0),
    ("Exp", "0", "", 0), ("Ln", "0.7", "", 0), ("Ln", "12345.678", "", 0),
    ("Ln", "1", "", 0), ("Log10", "1000", "", 0), ("Log10", "0.002", "", 0),
    ("LogBase", "2", "8", 0), ("LogBase", "3.5", "100", 0),
    ("Pow", "2.5", "1.7", 0), ("Pow", "-2", "3", 0), ("Pow", "10", "-0.5", 0),
    ("Pow", "0", "0", 0), ("PowLong", "1.1", "7", 0), ("PowLong", "-3", "-3", 0),
    ("Sqrt", "2", "", 0), ("Sqrt", "6.25", "", 0), ("Root", "27", "3", 0),
    ("Root", "10", "-4", 0), ("Abs", "-2.75", "", 0), ("Trunc", "-2.7", "", 0),
    ("Trunc", "2.7", "", 0), ("Frac", "-2.75", "", 0), ("Frac", "123.456", "", 0),
    ("Round", "2.5", "", 0), ("Round", "-2.5", "", 0), ("Round", "-2.4", "", 0),
    ("Factorial", "5", "", 0), ("Factorial", "30", "", 0), ("Factorial", "0", "", 0),
    ("ConstPi", "0", "", 0), ("ConstE", "0", "", 0),
    ("DegToRad", "30", "", 0), ("RadToDeg", "1", "", 0), ("GradToRad", "50", "", 0),
    ("RadToGrad", "1", "", 0), ("DegToGrad", "45", "", 0), ("GradToDeg", "150", "", 0),
    ("AngleFromMinutes", "30", "", 1), ("AngleFromMinutes", "30", "", 0),
    ("AngleFromSeconds", "90", "", 2), ("AngleFromRadians", "1", "", 2),
    ("AngleFromDegrees", "200", "", 0), ("AngleFromGrads", "100", "", 1),
    ("Sin", "0.5", "", 0), ("Sin", "-2", "", 0), ("Sin", "100", "", 0),
    ("Sin", "30", "", 1), ("Sin", "50", "", 2),
    # Odd quarter turns rounded: a sine within d^2/2 of 1 or -1.
    *[("Sin", quarter_turns(k), "", 0) for k in (1, 5, -3, 3, 2001)],
    ("Cos", "0.5", "", 0), ("Cos", "-2", "", 0), ("Cos", "1e-10", "", 0),
    ("Cos", "60", "", 1), ("Tan", "0.5", "", 0), ("Tan", "1.5", "", 0),
    ("Tan", "45", "", 1), ("Cot", "0.5", "", 0), ("Cot", "-3", "", 0),
    ("Sec", "0.5", "", 0), ("Sec", "120", "", 1), ("Csc", "0.5", "", 0), ("Csc", "-1", "", 0),
    ("ArcSin", "0.3", "", 0), ("ArcSin", "-1", "", 0), ("ArcSin", "0.5", "", 1),
    ("ArcCos", "0.3", "", 0), ("ArcCos", "-0.5", "", 2), ("ArcTan", "0.3", "", 0),
    ("ArcTan", "-40", "", 1), ("ArcCot", "0.3", "", 0), ("ArcCot", "-2", "", 1),
    ("ArcCot", "0", "", 2), ("ArcSec", "2", "", 0), ("ArcSec", "-3", "", 1),
    ("ArcCsc", "2", "", 0), ("ArcCsc", "-1.5", "", 2),
    ("Sinh", "1", "", 0), ("Sinh", "1", "", 1), ("Sinh", "-0.25", "", 2),
    ("Cosh", "1", "", 1), ("Cosh", "-3", "", 0), ("Tanh", "0.5", "", 0),
    ("Tanh", "-50", "", 0), ("Coth", "0.5", "", 2), ("Sech", "2", "", 0),
    ("Csch", "-2", "", 1), ("ArSinh", "1", "", 1), ("ArSinh", "-7", "", 0),
    ("ArCosh", "2", "", 0), ("ArCosh", "10", "", 2), ("ArTanh", "0.5", "", 0),
    ("ArTanh", "-0.9", "", 1), ("ArCoth", "2", "", 1), ("ArCoth", "-3", "", 0),
    ("ArSech", "0.5", "", 0), ("ArCsch", "2", "", 0), ("ArCsch", "-0.1", "", 2),
]


def function_table():
    out = ["// Functions: name, x, y, angle measure, bits of x and y, result bits and text.",
           "inline const FunctionCase kFunctionCases[] = {"]
    for bits in (53, 333):
        for name, xt, yt, m in FUNCTION_CASES:
            x = read(xt, bits)
            y = read(yt, bits) if yt else None
            r = FUNCTIONS[name](x, y, m)
            out.append(f'    {{"{name}", "{xt}", "{yt}", {m}, {bits}, {r.bits}, '
                       f'u"{to_text(r.value, r.bits)}"}},')
    out.append("};")
    return out


def write(path, lines, what):
    script = os.path.basename(sys.argv[0])
    header = [f"// Generated by tools/{script} ({what}); do not edit.", ""]
    with open(path, "w") as f:
        f.write("\n".join(header + lines) + "\n")


def main():
    setup()
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    write(os.path.join(root, "tests/numbers/PrecisionExpected.inc"), precision_table(),
          "mpmath")
    write(os.path.join(root, "tests/numbers/RealExpected.inc"), text_and_arithmetic_tables(),
          "mpmath and exact fractions")
    write(os.path.join(root, "tests/numbers/RealFunctionsExpected.inc"), function_table(),
          "mpmath")


if __name__ == "__main__":
    main()
