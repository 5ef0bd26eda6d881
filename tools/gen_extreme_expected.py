#!/usr/bin/python3
"""Writes tests/numbers/ExtremeRealExpected.inc and ExtremeComplexExpected.inc:
functions of extreme arguments (huge and tiny angles, points far off an axis,
values that grow to the growth ceiling) with what each must give at once: a
value computed with mpmath and exact fractions, or the failure 157. The
precision rules are gen_real_expected.py's simulation of them. Run once from
the repository root; the output is committed."""

import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_real_expected as real  # noqa: E402
import mpmath  # noqa: E402


def min_bits(v):
    """gen_real_expected's min_bits, without a loop per trailing zero."""
    if v == 0:
        return 0
    n = abs(v.numerator)
    return (n >> ((n & -n).bit_length() - 1)).bit_length()


def round_bin(v, bits, half_even=True):
    """gen_real_expected's round_bin on plain integers: its fractions of
    million-digit numbers would take minutes."""
    if v == 0:
        return Fraction(0)
    sign = -1 if v < 0 else 1
    p, q = abs(v.numerator), v.denominator
    e = p.bit_length() - q.bit_length()  # 2^e <= p/q < 2^(e+1), once adjusted
    if (p << max(-e, 0)) < (q << max(e, 0)):
        e -= 1
    shift = e + 1 - bits
    num, den = (p, q << shift) if shift >= 0 else (p << -shift, q)
    n, rem = divmod(num, den)
    if 2 * rem > den or (2 * rem == den and (not half_even or n % 2 == 1)):
        n += 1
    return sign * Fraction(n) * Fraction(2) ** shift


real.min_bits = min_bits
real.round_bin = round_bin

# The radian functions fail for |x| >= 2^MAX_RADIAN_EXPONENT; precision growth
# stops at the last step of 5 bits below start + GROWTH_HEADROOM.
MAX_RADIAN_EXPONENT = 65536
GROWTH_HEADROOM = 65536
OUT_OF_RANGE = 157
TURN = {1: 360, 2: 400}


def dyadic(value):
    """(sign, man, exp) of an mpf, at the precision it was computed at."""
    sign, man, exp, _ = value._mpf_
    return (-1 if sign else 1), int(man), int(exp)


def exact(fn, args, prec):
    """fn of the mpf args to a precision where its value is surely not a short
    binary number: one that comes out short was rounded to one, and more bits
    tell on which side of it the value lies."""
    while True:
        with mpmath.workprec(prec):
            value = fn(*args)
        s, man, exp = dyadic(value)
        if man.bit_length() > prec - 64:
            return s, man, exp
        prec *= 2
        assert prec < 1 << 22, "the value looks exact"


def round_dyadic(man, q):
    """man rounded to nearest even at q bits, as (n, shift): n * 2^shift."""
    shift = man.bit_length() - q
    if shift <= 0:
        return man, 0
    n, rem = man >> shift, man & ((1 << shift) - 1)
    half = 1 << (shift - 1)
    if rem > half or (rem == half and n & 1):
        n += 1
    return n, shift


def grow(fn, args, start):
    """Growth to the first precision start + 5k at which rounding to nearest
    does not fall below the exact value, or the last one below the ceiling."""
    s, man, exp = exact(fn, args, start + 600)
    q = start
    while True:
        n, shift = round_dyadic(man, q)
        below = (n << shift) < man if s > 0 else (n << shift) > man
        if not below or q + 5 >= start + GROWTH_HEADROOM:
            return real.R(q, s * Fraction(n << shift) * Fraction(2) ** exp)
        q += 5


def mpf_of_int(n):
    """mpf(n), with n's trailing zero bits taken off first: mpmath takes them
    off one by one, minutes for 2^10000000."""
    if n == 0:
        return mpmath.mpf(0)
    zeros = (abs(n) & -abs(n)).bit_length() - 1
    return mpmath.mpf(mpmath.libmp.from_man_exp(n >> zeros, zeros, mpmath.mp.prec, "n"))


def mpf_of(v):
    """gen_real_expected's mpf_of, at once for huge binary fractions."""
    return mpf_of_int(v.numerator) / mpf_of_int(v.denominator)


real.mpf_of = mpf_of


def read(text, bits):
    """The decimal text rounded to nearest at `bits` bits. A short exponent is
    rounded exactly; a long one (where exact fractions would take minutes)
    from a value 64 bits finer, within a few of its units, whose guard bits
    then decide the rounding."""
    if "e" not in text or abs(int(text.split("e")[1])) < 400:
        return real.read(text, bits)
    width = bits + 64
    with mpmath.workprec(width):
        s, man, exp = dyadic(mpmath.mpf(text))
    pad = width - man.bit_length()
    man, exp = man << pad, exp - pad
    guard = man & ((1 << 64) - 1)
    assert 16 < guard < (1 << 63) - 16 or (1 << 63) + 16 < guard < (1 << 64) - 16, text
    n, shift = round_dyadic(man, bits)
    return real.R(bits, s * Fraction(n) * Fraction(2) ** (exp + shift))


def in_turns(fn, x, m, reciprocal=False):
    """fn of x read in the measure m (1 / fn when `reciprocal`), whole turns
    taken off exactly first, grown from the precision of x."""
    start = x.bits
    turns = (x.value / TURN[m] + Fraction(1, 2)) % 1 - Fraction(1, 2)
    g = (lambda t: 1 / fn(t)) if reciprocal else fn
    return grow(lambda t: g(mpf_of(t) * 2 * mpmath.pi), [turns], start)


RADIAN = {"Sin": mpmath.sin, "Cos": mpmath.cos, "Tan": mpmath.tan, "Cot": mpmath.cot,
          "Sec": mpmath.sec, "Csc": mpmath.csc}
IN_TURNS = {"Sin": (mpmath.sin, False), "Cos": (mpmath.cos, False),
            "Sec": (mpmath.cos, True), "Csc": (mpmath.sin, True)}
OTHER = {"Exp": mpmath.exp, "Cosh": mpmath.cosh, "Tanh": mpmath.tanh}


def arccot(x, m):
    """gen_real_expected's precision of ArcCot, with the value of the angle of
    (x, 1) itself: its pi/2 - atan(x) cancels to 0 for a huge x."""
    bits = real.arccot(x, m).bits
    with mpmath.workprec(bits + 600):
        angle = mpmath.atan2(1, mpf_of(x.value)) / unit(m)
    return real.R(bits, real.round_bin(real.frac(angle), bits))


def real_case(name, text, m, bits):
    """(code, result) of a Real function."""
    x = read(text, bits)
    if name in RADIAN and m == 0:
        if abs(x.value) >= Fraction(2) ** MAX_RADIAN_EXPONENT:
            return OUT_OF_RANGE, None
        return 0, grow(RADIAN[name], [mpf_of(x.value)], bits)
    if name in IN_TURNS:
        fn, reciprocal = IN_TURNS[name]
        return 0, in_turns(fn, x, m, reciprocal)
    if name in OTHER:
        return 0, grow(OTHER[name], [mpf_of(x.value)], bits)
    if name == "ArcCot":
        return 0, arccot(x, m)
    return 0, real.FUNCTIONS[name](x, None, m)


# (function, x, angle measure, bits)
REAL_CASES = [
    # Huge radian angles: their reduction would take seconds.
    ("Sin", "1e1000000", 0, 53), ("Sin", "-1e10000000", 0, 53),
    ("Sin", "5.29e29655309", 0, 711), ("Cos", "1e19800", 0, 53),
    ("Tan", "1e100000", 0, 53), ("Cot", "-1e1000000", 0, 333),
    ("Sec", "1e1000000", 0, 53), ("Csc", "1e1000000", 0, 53),
    # Below the bound they have their values.
    ("Sin", "1e19000", 0, 53), ("Cos", "-3e19700", 0, 64),
    # Degrees and grads reduce by whole turns exactly, whatever the size.
    ("Sin", "1e1000000", 1, 53), ("Cos", "-7e1000000", 2, 100),
    ("Sec", "1e1000000", 1, 53), ("Csc", "3e300000", 2, 53),
    # Points far off an axis: whole angles, or tiny ones.
    ("ArcCot", "-1e3000000", 1, 53), ("ArcCot", "-1e3000000", 2, 80),
    ("ArcCot", "1e3000000", 1, 53), ("ArcTan", "-1e3000000", 1, 53),
    ("ArcCos", "1e-3000000", 1, 53), ("ArcSec", "-1e3000000", 2, 53),
    ("ArcSin", "-1e-3000000", 1, 53), ("ArcCsc", "1e3000000", 1, 53),
    # Growth that would pass its ceiling stops there, rounded.
    ("Exp", "1e-30000", 0, 53), ("Exp", "-1e-30000", 0, 53),
    ("Cosh", "1e-30000", 0, 53), ("Tanh", "-100000", 0, 53),
    ("Sec", "1e-30000", 0, 53), ("Sec", "1e-30000", 1, 53),
    ("Sec", "-2e-30000", 2, 64),
]


def exact_text(v):
    """A text that MPFR reads back exactly as the binary value v: a whole
    number in decimal, anything else as a hexadecimal mantissa with a binary
    exponent (decimal digits of 1e-3000000 would take minutes)."""
    if v.denominator == 1 and abs(v) < 10 ** 30:
        return str(v)
    sign = "-" if v < 0 else ""
    n, d = abs(v.numerator), v.denominator
    assert d & (d - 1) == 0, "not a binary fraction"
    return f"{sign}0x{n:x}p-{d.bit_length() - 1}"


def real_table():
    out = ["// Real functions: name, x, angle measure, bits, failure code (0: none),",
           "// result bits and a text that MPFR reads back exactly as the result.",
           "inline const ExtremeRealCase kExtremeRealCases[] = {"]
    for name, text, m, bits in REAL_CASES:
        code, r = real_case(name, text, m, bits)
        if code:
            out.append(f'    {{"{name}", "{text}", {m}, {bits}, {code}, 0, ""}},')
        else:
            out.append(f'    {{"{name}", "{text}", {m}, {bits}, 0, {r.bits}, '
                       f'"{exact_text(r.value)}"}},')
    out.append("};")
    return out


# --- complex ---

def unit(m):
    return [mpmath.mpf(1), mpmath.pi / 180, mpmath.pi / 200][m]


def reduced(v, m):
    """An angle in radians from v in the measure m, whole turns taken off
    exactly first."""
    if m == 0:
        return mpf_of(v)
    return mpf_of(v % TURN[m]) * unit(m)


def complex_exp(zr, zi, m):
    return mpmath.exp(mpf_of(zr)) * mpmath.expj(reduced(zi, m))


def arg(zr, zi, m):
    return mpmath.atan2(mpf_of(zi), mpf_of(zr)) / unit(m)


def in_measure(w, m):
    """An inverse function's value with its real part, the angle, in the
    measure m."""
    return mpmath.mpc(w.real / unit(m), w.imag)


def arctan(zr, zi, m):
    """(j/2)(ln(1 - jz) - ln(1 + jz)) by its parts, which do not cancel."""
    x, y = mpf_of(zr), mpf_of(zi)
    re = mpmath.atan2(2 * x, 1 - x * x - y * y) / 2 / unit(m)
    im = mpmath.log1p(4 * y / ((1 - y) ** 2 + x * x)) / 4
    return mpmath.mpc(re, im)


def rounded(fn, bits):
    """The value of fn() rounded to nearest at `bits` bits, from values 200 and
    400 bits finer, which must round alike and lie off the midpoints (one that
    fits `bits` is a representable number, no midpoint)."""
    results = []
    for extra in (200, 400):
        with mpmath.workprec(bits + extra):
            s, man, exp = dyadic(fn())
        n, shift = round_dyadic(man, bits)
        assert shift <= 0 or abs(man - (n << shift)) != 1 << (shift - 1)
        results.append(s * Fraction(n) * Fraction(2) ** (exp + shift))
    assert results[0] == results[1], "too close to a midpoint"
    return results[0]


COMPLEX = {
    "Exp": complex_exp,
    "ArcTan": arctan,
    "ArcSin": lambda zr, zi, m: in_measure(mpmath.asin(mpmath.mpc(mpf_of(zr), mpf_of(zi))), m),
    "ArcCos": lambda zr, zi, m: in_measure(mpmath.acos(mpmath.mpc(mpf_of(zr), mpf_of(zi))), m),
    "Sin": lambda zr, zi, m: mpmath.sin(mpmath.mpc(reduced(zr, m), mpf_of(zi))),
    "Cosh": lambda zr, zi, m: mpmath.cosh(mpmath.mpc(mpf_of(zr), reduced(zi, m))),
}


def complex_case(name, zr_text, zi_text, m, bits):
    zr = read(zr_text, bits).value
    zi = read(zi_text, bits).value
    angle = {"Exp": zi, "Sin": zr, "Cosh": zi}.get(name)
    if m == 0 and angle is not None and abs(angle) >= Fraction(2) ** MAX_RADIAN_EXPONENT:
        return OUT_OF_RANGE, None
    if name == "Arg":
        return 0, rounded(lambda: arg(zr, zi, m), bits)
    with mpmath.workdps(60):
        return 0, COMPLEX[name](zr, zi, m)


# (function, z real part, z imaginary part, angle measure, bits)
COMPLEX_CASES = [
    ("Exp", "-1", "-8.9e6752262", 0, 53), ("Exp", "0", "1e30000", 0, 128),
    ("Sin", "1e100000", "1", 0, 53), ("Cosh", "1", "-1e19800", 0, 53),
    ("Exp", "0", "1e1000000", 1, 53), ("Exp", "-2", "-3e1000000", 2, 53),
    ("Sin", "1e1000000", "1", 1, 53),
    ("Arg", "1e-10000000", "1", 1, 53), ("Arg", "-1", "1e-10000000", 1, 53),
    ("Arg", "-1", "-1e-10000000", 2, 128), ("Arg", "1e10000000", "-1", 1, 53),
    ("Arg", "-1e-3000000", "-5", 2, 53),
    # At a few bits a whole angle may lie halfway between its neighbours: the
    # side the point lies on decides.
    ("Arg", "1e-30", "1", 1, 5), ("Arg", "-1e-30", "1", 1, 5),
    ("Arg", "-1", "1e-30", 1, 5), ("Arg", "-1", "-1e-30", 2, 4),
    ("Arg", "1e-30", "-1", 2, 3),
    ("ArcTan", "1e-300", "1e300", 1, 53), ("ArcTan", "-1e-300", "-1e300", 2, 128),
    ("ArcSin", "1e300", "1e-300", 1, 53), ("ArcCos", "-1e300", "1e-300", 2, 64),
]


def text(v):
    return mpmath.nstr(v, 45, min_fixed=1, max_fixed=0) if v != 0 else "0"


def complex_table():
    out = ["// Complex functions: name, angle measure, bits, z, failure code (0: none),",
           "// expected parts (for Arg, the value rounded at its bits, as MPFR reads it).",
           "inline const ExtremeComplexCase kExtremeComplexCases[] = {"]
    for name, zr, zi, m, bits in COMPLEX_CASES:
        code, r = complex_case(name, zr, zi, m, bits)
        if code:
            out.append(f'    {{"{name}", {m}, {bits}, "{zr}", "{zi}", {code}, "", ""}},')
        elif name == "Arg":
            out.append(f'    {{"{name}", {m}, {bits}, "{zr}", "{zi}", 0, "{exact_text(r)}", "0"}},')
        else:
            out.append(f'    {{"{name}", {m}, {bits}, "{zr}", "{zi}", 0, "{text(r.real)}", '
                       f'"{text(r.imag)}"}},')
    out.append("};")
    return out


# --- sums and products beyond the growth ceiling ---

# (operation, x, y, bits): rounded to nearest at the last step of 5 bits below
# start + GROWTH_HEADROOM, start being max(px, py) + 1 for a sum and + 2 for a
# product. Operands read at 70000 bits have products of 140000 bits.
CEILING_CASES = [
    ("Add", "1", "1e-20000", 53), ("Add", "1e100000", "-3", 64),
    ("Add", "-7.5", "1e-30000", 100), ("Add", "1e-30000", "0.1", 333),
    ("Mul", "0.1", "0.3", 70000), ("Mul", "-3.3", "1.7", 68000),
]


def ceiling_table():
    out = ["// Sums and products beyond the growth ceiling: operation, x, y, bits,",
           "// result bits and a text that MPFR reads back exactly as the result.",
           "inline const CeilingArithmeticCase kCeilingArithmeticCases[] = {"]
    for op, xt, yt, bits in CEILING_CASES:
        x, y = read(xt, bits), read(yt, bits)
        exact = x.value + y.value if op == "Add" else x.value * y.value
        start = bits + (1 if op == "Add" else 2)
        last = start + (GROWTH_HEADROOM - 1) // 5 * 5
        assert min_bits(exact) > last, "exact below the ceiling"
        value = round_bin(exact, last)
        out.append(f'    {{"{op}", "{xt}", "{yt}", {bits}, {last}, "{exact_text(value)}"}},')
    out.append("};")
    return out


# --- functions whose textbook forms overflow, divide by 0 or pass the ceiling ---

def c_in(z, m):
    """z with its imaginary part read in the measure (hyperbolic functions)."""
    return mpmath.mpc(z.real, z.imag * unit(m))


def c_re(z, m):
    """z with its real part read in the measure (circular functions)."""
    return mpmath.mpc(z.real * unit(m), z.imag)


def series(z, sign):
    """arctan(1/z) (sign -1) or artanh(1/z) (sign 1) of a z beyond 1e1000:
    w + sign w^3 / 3, off by less than |w|^5."""
    w = 1 / z
    assert abs(w) < mpmath.mpf(10) ** -1000
    return w + sign * w ** 3 / 3


FAR = {
    "Tanh": lambda z, m: mpmath.tanh(c_in(z, m)),
    "Coth": lambda z, m: mpmath.coth(c_in(z, m)),
    "Sech": lambda z, m: mpmath.sech(c_in(z, m)),
    "Csch": lambda z, m: mpmath.csch(c_in(z, m)),
    "Tan": lambda z, m: mpmath.tan(c_re(z, m)),
    "Cot": lambda z, m: mpmath.cot(c_re(z, m)),
    "Sec": lambda z, m: mpmath.sec(c_re(z, m)),
    "Csc": lambda z, m: mpmath.csc(c_re(z, m)),
    # At 0 the limits; of a huge z the series of arctan and artanh of 1/z,
    # where mpmath's logarithmic forms keep none of the digits.
    "ArcCot": lambda z, m: in_measure(mpmath.mpc(mpmath.acot(z) if z == 0 else series(z, -1)), m),
    "ArCoth": lambda z, m: (lambda w: mpmath.mpc(w.real, w.imag / unit(m)))(
        mpmath.mpc(mpmath.acoth(z) if z == 0 else series(z, 1))),
    "ArcSin": lambda z, m: in_measure(mpmath.asin(z), m),
    "ArcCos": lambda z, m: in_measure(mpmath.acos(z), m),
    "ArCosh": lambda z, m: (lambda w: mpmath.mpc(w.real, w.imag / unit(m)))(mpmath.acosh(z)),
    "ArTanh": lambda z, m: mpmath.mpc(mpmath.atanh(z)),
    "ArSinh": lambda z, m: mpmath.asinh(z),
    "Ln": lambda z, m: mpmath.mpc(mpmath.log(abs(z)), mpmath.arg(z) / unit(m)),
}

# (function, measure, z real part, z imaginary part), each at 15 and 50 digits.
FAR_CASES = [
    ("Tanh", 0, "22800", "0"), ("Tanh", 0, "22800", "1"), ("Tanh", 1, "-400", "30"),
    ("Tanh", 0, "-400000000", "0.5"), ("Coth", 0, "1000000000", "0"),
    ("Coth", 2, "-50", "100.5"), ("Tan", 0, "1", "-100000"), ("Cot", 1, "30", "80"),
    ("Sech", 0, "400000000", "0"), ("Csch", 0, "-400000000", "1"), ("Sech", 1, "-90", "45"),
    ("Sec", 2, "10", "-10000"), ("Csc", 0, "0.5", "300"),
    ("ArcCot", 0, "0", "0"), ("ArcCot", 1, "0", "0"), ("ArCoth", 0, "0", "0"),
    ("ArCoth", 2, "0", "0"), ("ArcSin", 0, "1e-13000", "0"), ("ArcSin", 1, "0", "1e-13000"),
    ("ArcCos", 0, "1e-13000", "0"), ("ArTanh", 0, "1e-13000", "0"),
    ("ArSinh", 0, "0", "1e-13000"),
    # 1 - z and 1 + z of a part far below or far above 1, which no exact sum
    # below the growth ceiling holds.
    ("ArcSin", 0, "1e-30000", "1e-30000"), ("ArCosh", 2, "1e30000", "-1e30000"),
    # Parts whose squares leave the exponent range.
    ("Ln", 0, "1e200000000", "0"), ("Ln", 1, "-3e-200000000", "1e-200000001"),
    ("Ln", 2, "2e300000000", "-5e300000000"), ("ArcCot", 0, "1e300000000", "1e300000000"),
    ("ArCoth", 1, "-2e300000000", "1e300000000"), ("Cot", 0, "1e-200000000", "1e-200000000"),
    ("Cot", 1, "3e-170000000", "0"), ("Coth", 0, "1e-200000000", "-2e-200000000"),
]


def far_table():
    out = ["// Values whose textbook forms fail: name, angle measure, digits, z, expected",
           "// parts to 60 digits.",
           "inline const FarComplexCase kFarComplexCases[] = {"]
    for name, m, zr, zi in FAR_CASES:
        for digits in (15, 50):
            bits = 4 + int(mpmath.ceil(digits * mpmath.log(10, 2)))
            x, y = read(zr, bits).value, read(zi, bits).value
            # mpmath's inverse functions of a complex 1e-13000 keep its digits
            # only with as many more of their own, of a smaller one as many
            # as it has leading zeros.
            size = abs(mpmath.mpc(mpf_of(x), mpf_of(y)))
            tiny = size != 0 and size < 1
            extra = max(27000, 100 - int(mpmath.log10(size))) if tiny else 27000
            extra = extra if name.startswith("Ar") else 60
            with mpmath.workdps(digits + extra):
                w = mpmath.mpc(FAR[name](mpmath.mpc(mpf_of(x), mpf_of(y)), m))
            with mpmath.workdps(digits + 60):
                w = +w
                re = mpmath.nstr(w.real, 60, min_fixed=1, max_fixed=0) if w.real != 0 else "0"
                im = mpmath.nstr(w.imag, 60, min_fixed=1, max_fixed=0) if w.imag != 0 else "0"
            out.append(f'    {{"{name}", {m}, {digits}, "{zr}", "{zi}", "{re}", "{im}"}},')
    out.append("};")
    return out


def main():
    real.setup()
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    real.write(os.path.join(root, "tests/numbers/ExtremeRealExpected.inc"),
               real_table() + [""] + ceiling_table(), "mpmath and exact fractions")
    real.write(os.path.join(root, "tests/numbers/ExtremeComplexExpected.inc"),
               complex_table() + [""] + far_table(), "mpmath")


if __name__ == "__main__":
    main()
