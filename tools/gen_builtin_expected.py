#!/usr/bin/python3
"""Writes tests/engine/BuiltinExpected.inc: the values that the registered
built-in functions must show at 15, 50 and 100 significant digits, computed
with mpmath. Run once from the repository root; the output is committed.

A result shown with P digits is computed at P + 4 digits: every argument is
its decimal text rounded to nearest at DigitsToBits(P + 4) bits, the value is
the exact function of those binary arguments, and the expected text is that
value rounded to P digits. A case whose value lies too near the middle between
two P-digit numbers would not test the shown digits, and stops the script.

Angle measures: 0 radians, 1 degrees, 2 grads. Real functions of an angle read
it (or give it) in the measure; Complex ones read the real part of the
argument of the trigonometric functions, the imaginary part of the argument of
exp, and give the argument of ln, in it. Multi-valued Complex functions take
their branch from the counter: a square root its lowest bit, an n-th root the
counter modulo n; counter 0 gives the principal value."""

import os
import sys
from fractions import Fraction

os.environ["MPMATH_NOGMPY"] = "1"
from mpmath import mp, mpc, mpf  # noqa: E402

from mpref import sqrt_branch, unit  # noqa: E402

SHOWN_DIGITS = (15, 50, 100)
GUARD_DIGITS = 4
EXTRA_BITS = 400
J = mpc(0, 1)
ARGUMENT_BITS = 0  # the precision of the arguments of the case being computed


def digits_to_bits(d):
    with mp.workprec(200):
        return 4 + int(mp.ceil(d * mp.log(10, 2)))


def rounded(text, bits):
    """The decimal text (or a fraction p/q) rounded to nearest at `bits` bits."""
    v = Fraction(text)
    if v == 0:
        return mpf(0)
    with mp.workprec(bits):
        return mp.mpf(v.numerator) / v.denominator if v.denominator != 1 else +mpf(v.numerator)


# --- Real functions: (x, y, m) -> value ---

def to_angle(radians, m):
    return radians / unit(m)


def from_angle(x, m):
    return x * unit(m)


REAL = {
    132: lambda x, y, m: mp.sin(from_angle(x, m)),
    133: lambda x, y, m: mp.cos(from_angle(x, m)),
    134: lambda x, y, m: mp.tan(from_angle(x, m)),
    135: lambda x, y, m: mp.cot(from_angle(x, m)),
    159: lambda x, y, m: mp.sec(from_angle(x, m)),
    160: lambda x, y, m: mp.csc(from_angle(x, m)),
    136: lambda x, y, m: to_angle(mp.asin(x), m),
    137: lambda x, y, m: to_angle(mp.acos(x), m),
    138: lambda x, y, m: to_angle(mp.atan(x), m),
    139: lambda x, y, m: to_angle(mp.pi / 2 - mp.atan(x), m),
    162: lambda x, y, m: to_angle(mp.acos(1 / x), m),
    163: lambda x, y, m: to_angle(mp.asin(1 / x), m),
    140: lambda x, y, m: mp.sinh(x),
    141: lambda x, y, m: mp.cosh(x),
    142: lambda x, y, m: mp.tanh(x),
    143: lambda x, y, m: mp.coth(x),
    164: lambda x, y, m: mp.sech(x),
    165: lambda x, y, m: mp.csch(x),
    144: lambda x, y, m: mp.asinh(x),
    145: lambda x, y, m: mp.acosh(x),
    146: lambda x, y, m: mp.atanh(x),
    147: lambda x, y, m: mp.atanh(1 / x),
    166: lambda x, y, m: mp.acosh(1 / x),
    167: lambda x, y, m: mp.asinh(1 / x),
    158: lambda x, y, m: mp.exp(x),
    149: lambda x, y, m: mp.log(x),
    171: lambda x, y, m: mp.log10(x),
    148: lambda x, y, m: mp.log(y) / mp.log(x),  # the second to the base of the first
    168: lambda x, y, m: mp.power(x, y),
    169: lambda x, y, m: mp.sqrt(x),
    240: lambda x, y, m: mp.power(x, 1 / y),
    200: lambda x, y, m: to_angle(x, m),
    201: lambda x, y, m: to_angle(x * mp.pi / 180, m),
    202: lambda x, y, m: to_angle(x * mp.pi / 180 / 60, m),
    203: lambda x, y, m: to_angle(x * mp.pi / 180 / 3600, m),
    204: lambda x, y, m: to_angle(x * mp.pi / 200, m),
}

# (string id, x, y, angle measure)
REAL_CASES = [
    (132, "0.5", "", 0), (132, "30.5", "", 1), (133, "-2", "", 0), (133, "150", "", 2),
    (134, "1.2", "", 0), (134, "40", "", 1), (135, "0.5", "", 0), (159, "120.5", "", 1),
    (160, "-1", "", 0),
    (136, "0.3", "", 0), (136, "0.3", "", 1), (137, "-0.5", "", 2), (137, "0.8", "", 0),
    (138, "-4", "", 0), (138, "0.3", "", 2), (139, "0.3", "", 0), (162, "2.5", "", 0),
    (163, "-1.5", "", 2),
    (140, "1", "", 0), (141, "-3", "", 0), (142, "0.5", "", 1), (143, "0.5", "", 0),
    (164, "2", "", 0), (165, "-2", "", 0),
    (144, "-7", "", 0), (145, "10", "", 0), (146, "0.5", "", 0), (147, "2", "", 0),
    (166, "0.5", "", 0), (167, "2", "", 0),
    (158, "0.7", "", 0), (158, "-12.5", "", 0), (149, "0.7", "", 0), (149, "12345.678", "", 0),
    (171, "0.002", "", 0), (171, "7", "", 0), (148, "2", "8", 0), (148, "3.5", "100", 0),
    (148, "10", "0.5", 0), (168, "2.5", "1.7", 0), (168, "10", "-0.5", 0), (168, "-2", "3", 0),
    (169, "2", "", 0), (169, "0.3", "", 0), (240, "10", "3", 0), (240, "2", "-4", 0),
    (200, "1", "", 1), (201, "200", "", 0), (201, "45", "", 2), (202, "30", "", 1),
    (203, "90", "", 2), (204, "100", "", 1), (204, "33", "", 0),
]


# --- Complex functions: (z, w, m, counter) -> (value, counter afterwards) ---

def root_branch(z, n, counter):
    k = counter % abs(n)
    return (abs(z) ** (mpf(1) / n) * mp.exp(J * (mp.arg(z) + 2 * mp.pi * k) / n),
            counter // abs(n))


def ln(z, m):
    return mpc(mp.log(abs(z)), mp.arg(z) / unit(m))


def trig(f):
    return lambda z, w, m, k: (f(mpc(z.real * unit(m), z.imag)), k)


def hyperbolic(f):
    return lambda z, w, m, k: (f(mpc(z.real, z.imag * unit(m))), k)


def arcsin(z, m, k):
    s, k = sqrt_branch(1 - z * z, k)
    return -J * ln(J * z + s, m), k


def arccos(z, m, k):
    s, k = sqrt_branch(1 - z * z, k)
    return -J * ln(z + J * s, m), k


def whole_reciprocal(w, bits):
    """n when w is real and 1/w is a whole n but for the rounding of w to bits."""
    if w.imag != 0 or w.real == 0:
        return None
    n = mp.nint(1 / w.real)
    return int(n) if abs(n) >= 2 and abs(1 / w.real - n) < abs(n) * mpf(2) ** (8 - bits) else None


def power(z, w, m, k):
    n = whole_reciprocal(w, ARGUMENT_BITS)
    return root_branch(z, n, k) if n else (mp.power(z, w), k)


COMPLEX = {
    132: trig(mp.sin), 133: trig(mp.cos), 134: trig(mp.tan), 135: trig(mp.cot),
    159: trig(mp.sec),
    140: hyperbolic(mp.sinh), 141: hyperbolic(mp.cosh), 142: hyperbolic(mp.tanh),
    143: hyperbolic(mp.coth),
    # Principal values, in radians, away from the branch cuts.
    139: lambda z, w, m, k: (mp.acot(z), k),
    144: lambda z, w, m, k: (mp.asinh(z), k // 2),
    145: lambda z, w, m, k: (mp.acosh(z), k // 2),
    146: lambda z, w, m, k: (mp.atanh(z), k),
    147: lambda z, w, m, k: (mp.acoth(z), k),
    136: lambda z, w, m, k: arcsin(z, m, k),
    137: lambda z, w, m, k: arccos(z, m, k),
    138: lambda z, w, m, k: (J / 2 * (ln(1 - J * z, m) - ln(1 + J * z, m)), k),
    158: lambda z, w, m, k: (mp.exp(mpc(z.real, z.imag * unit(m))), k),
    149: lambda z, w, m, k: (ln(z, m), k),
    171: lambda z, w, m, k: (mp.log(z) / mp.log(10), k),
    148: lambda z, w, m, k: (mp.log(w) / mp.log(z), k),
    168: power,
    169: lambda z, w, m, k: sqrt_branch(z, k),
    240: lambda z, w, m, k: root_branch(z, int(w.real), k),
    228: lambda z, w, m, k: (mpc(mp.arg(z) / unit(m)), k),
    227: lambda z, w, m, k: (mpc(abs(z)), k),
    172: lambda z, w, m, k: (mpc(abs(z)), k),
    300: lambda z, w, m, k: (mpc(z.real), k),
    301: lambda z, w, m, k: (mpc(z.imag), k),
    201: lambda z, w, m, k: (mpc(z.real * mp.pi / 180, z.imag * mp.pi / 180) / unit(m), k),
}

# (string id, z re, z im, w re, w im, angle measure, counter)
COMPLEX_CASES = [
    (132, "1", "2", "", "", 0, 0), (132, "30", "1", "", "", 1, 0),
    (133, "-0.5", "0.25", "", "", 0, 0), (134, "0.3", "0.4", "", "", 0, 0),
    (135, "1", "-1", "", "", 0, 0), (159, "0.75", "0.5", "", "", 0, 0),
    (140, "1", "2", "", "", 0, 0), (141, "0.5", "-1", "", "", 0, 0),
    (142, "0.25", "0.5", "", "", 0, 0), (143, "1.5", "-0.5", "", "", 0, 0),
    (136, "2", "0", "", "", 0, 0), (136, "2", "0", "", "", 0, 1),
    (137, "0.5", "0.5", "", "", 0, 0), (138, "0.5", "0.5", "", "", 0, 0),
    (139, "1", "1", "", "", 0, 0),
    (144, "1", "1", "", "", 0, 0), (145, "2", "1", "", "", 0, 0),
    (146, "0.5", "0.25", "", "", 0, 0),
    (147, "2", "-1", "", "", 0, 0),
    (158, "0.5", "-1", "", "", 0, 0), (158, "0.5", "-60", "", "", 1, 0),
    (149, "-2", "1", "", "", 0, 0), (149, "-2", "1", "", "", 1, 0), (171, "3", "4", "", "", 0, 0),
    (148, "2", "0", "1", "1", 0, 0), (168, "1", "1", "0.5", "0.25", 0, 0),
    (168, "2", "0", "0.5", "0", 0, 1),
    (169, "-4", "1", "", "", 0, 0), (169, "-4", "1", "", "", 0, 1), (169, "-4", "1", "", "", 0, 5),
    (240, "-8", "0", "3", "0", 0, 0), (240, "-8", "0", "3", "0", 0, 1),
    (240, "-8", "0", "3", "0", 0, 2), (240, "-8", "0", "3", "0", 0, 7),
    (168, "-8", "0", "1/3", "0", 0, 0), (168, "-8", "0", "1/3", "0", 0, 1),
    (168, "-8", "0", "1/3", "0", 0, 2),
    (228, "-1", "1", "", "", 0, 0), (228, "-1", "1", "", "", 1, 0), (227, "3", "4", "", "", 0, 0),
    (172, "-1.5", "2", "", "", 0, 0), (300, "3.25", "-4", "", "", 0, 0),
    (301, "3.25", "-4", "", "", 0, 0), (201, "30", "60", "", "", 0, 0),
]


def shown(v, digits):
    """mpfr_get_str's form of v at `digits` digits: (signed digit string, e)
    with v = 0.digits * 10^e; ("", 0) for 0."""
    if v == 0:
        return "", 0
    a = abs(v)
    e = int(mp.floor(mp.log10(a))) + 1
    scaled = a * mpf(10) ** (digits - e)
    n = int(mp.floor(scaled))
    rest = scaled - n
    if abs(rest - mpf(1) / 2) < mpf(1) / 1000:
        sys.exit(f"{v} lies too near the middle of two {digits}-digit numbers")
    if rest > mpf(1) / 2:
        n += 1
    if n == 10 ** digits:
        n //= 10
        e += 1
    return ("-" if v < 0 else "") + str(n), e


def real_lines():
    out = ["// Real: string id, x, y, angle measure, shown digits, expected (digits, exponent).",
           "inline const RealBuiltinCase kRealBuiltinCases[] = {"]
    for digits in SHOWN_DIGITS:
        bits = digits_to_bits(digits + GUARD_DIGITS)
        for sid, xt, yt, m in REAL_CASES:
            x = rounded(xt, bits)
            y = rounded(yt, bits) if yt else None
            with mp.workprec(bits + EXTRA_BITS):
                d, e = shown(REAL[sid](x, y, m), digits)
            out.append(f'    {{{sid}, "{xt}", "{yt}", {m}, {digits}, "{d}", {e}}},')
    out.append("};")
    return out


def complex_lines():
    global ARGUMENT_BITS
    out = ["// Complex: string id, z (re, im), w (re, im), angle measure, counter, shown digits,",
           "// expected real and imaginary parts (digits, exponent; \"\" for 0), counter after.",
           "inline const ComplexBuiltinCase kComplexBuiltinCases[] = {"]
    for digits in SHOWN_DIGITS:
        bits = ARGUMENT_BITS = digits_to_bits(digits + GUARD_DIGITS)
        for sid, zr, zi, wr, wi, m, k in COMPLEX_CASES:
            with mp.workprec(bits + EXTRA_BITS):
                z = mpc(rounded(zr, bits), rounded(zi, bits))
                w = mpc(rounded(wr, bits), rounded(wi, bits)) if wr else mpc(0)
                value, after = COMPLEX[sid](z, w, m, k)
                value = mpc(value)
                # Parts that the exact value does not have are residues.
                tiny = abs(value) * mpf(10) ** -(digits + GUARD_DIGITS + 20)
                re = shown(value.real if abs(value.real) > tiny else 0, digits)
                im = shown(value.imag if abs(value.imag) > tiny else 0, digits)
            out.append(f'    {{{sid}, "{zr}", "{zi}", "{wr}", "{wi}", {m}, {k}u, {digits}, '
                       f'"{re[0]}", {re[1]}, "{im[0]}", {im[1]}, {after}u}},')
    out.append("};")
    return out


def constant_lines():
    """pi (222) and e (223) got at DigitsToBits(P + 4) bits, shown with P digits."""
    out = ["// Constants: string id, shown digits, expected (digits, exponent).",
           "inline const ConstantCase kConstantCases[] = {"]
    for digits in SHOWN_DIGITS:
        with mp.workprec(digits_to_bits(digits + GUARD_DIGITS) + EXTRA_BITS):
            for sid, value in ((222, +mp.pi), (223, mp.e)):
                d, e = shown(value, digits)
                out.append(f'    {{{sid}, {digits}, "{d}", {e}}},')
    out.append("};")
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    lines = ["// Generated by tools/gen_builtin_expected.py (mpmath); do not edit.", ""]
    lines += real_lines() + [""] + complex_lines() + [""] + constant_lines()
    with open(os.path.join(root, "tests/engine/BuiltinExpected.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
