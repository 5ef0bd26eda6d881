#!/usr/bin/python3
"""Writes tests/engine/ComplexBoundExpected.inc: Complex expressions where the
error bound of one evaluation may vouch for the digits shown or must leave
them to the check at a higher precision (roots through a modulus and an angle,
parts that cancel in sums and products, a small part beside a large one,
exact-zero parts and zero parts that are rounded residues), each with
mpmath's value at 300 digits as decimal texts of the precision plus 20 digits.

Run once from the repository root; the output is committed."""

import os
import sys

os.environ["MPMATH_NOGMPY"] = "1"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mpmath  # noqa: E402
from mpmath import mp, mpc, mpf  # noqa: E402

from mpref import write_cases  # noqa: E402

C = "C"
DPS = 300
J = mpc(0, 1)
# 2^-60 written as a quotient of exact numbers: a part far below the other.
TINY = "1152921504606846976"


def text_of(x, digits):
    """A decimal text of x with `digits` significant digits."""
    if x == 0:
        return "0"
    return mpmath.nstr(x, digits, strip_zeros=False, min_fixed=1, max_fixed=0)


def roots(z, n):
    """Every n-th root of z (n a nonzero integer), k = 0 .. |n| - 1."""
    turns = mp.arg(z) / mp.pi
    return [abs(z) ** (mpf(1) / n) * mpmath.expjpi((turns + 2 * k) / n) for k in range(abs(n))]


def products(xs, ys):
    """Every product of a value of xs and one of ys, each once."""
    out = []
    for x in xs:
        for y in ys:
            v = x * y
            if all(abs(v - w) > mpf(10) ** (-DPS + 20) for w in out):
                out.append(v)
    return out


# (engine text, angle measure, precisions, values thunk): the Complex values
# in any order.
CASES = [
    # Three cube roots from exact arguments: the bound holds at every
    # precision, in every angle measure.
    ("root(3+4*j, 3)", 0, (15, 50, 100), lambda: roots(mpc(3, 4), 3)),
    ("root(3+4*j, 3)", 1, (15,), lambda: roots(mpc(3, 4), 3)),
    ("root(3+4*j, 3)", 2, (50,), lambda: roots(mpc(3, 4), 3)),
    ("root(3+4*j, -2)", 0, (15, 50), lambda: roots(mpc(3, 4), -2)),
    ("root(-1, 4)", 0, (15,), lambda: roots(mpc(-1), 4)),
    ("root(5-12*j, 7)", 0, (15, 100), lambda: roots(mpc(5, -12), 7)),
    # Parts at a quarter turn: exactly 0 where the argument is, a snapped 0
    # beside a rounded part, both checked.
    ("root(-8, 3)", 0, (15, 50), lambda: roots(mpc(-8), 3)),
    ("root(8, 3)", 0, (15,), lambda: roots(mpc(8), 3)),
    ("root(j, 1)", 0, (15,), lambda: [J]),
    ("sqrt(-4)", 0, (15,), lambda: [2 * J, -2 * J]),
    # A part far below the modulus: its digits lie below the bound's reach.
    ("root(1 + j/%s, 2)" % TINY, 0, (15, 50),
     lambda: roots(1 + J / mpf(TINY), 2)),
    # Sums whose parts cancel: exactly (a 0 of exact arithmetic), and to a
    # residue of rounded terms.
    ("(1+2*j)*(3+4*j) + 5 - 10*j", 0, (15,), lambda: [mpc(0)]),
    ("pi*(1+j) - pi*j", 0, (15,), lambda: [mpc(mp.pi)]),
    ("root(2*j, 2) - 1 - j", 0, (15, 50), lambda: [mpc(0), mpc(-2, -2)]),
    ("root(3+4*j, 3) + root(3+4*j, 3)", 0, (15,),
     lambda: [a + b for a in roots(mpc(3, 4), 3) for b in roots(mpc(3, 4), 3)]),
    # Whole powers by squaring: exact where the parts' powers are, a 0 part
    # among them; a part far below the other kept to its own digits.
    ("pow(1+j, 2)", 0, (15,), lambda: [2 * J]),
    ("pow(3+4*j, 3) + 117", 1, (15, 50), lambda: [44 * J]),
    ("pow(1 + j/%s, 3)" % TINY, 0, (15, 50), lambda: [(1 + J / mpf(TINY)) ** 3]),
    # A product whose imaginary part cancels: sqrt(1+j) sqrt(1-j) = sqrt 2.
    ("root(1+j, 2)*root(1-j, 2)", 0, (15, 50),
     lambda: products(roots(mpc(1, 1), 2), roots(mpc(1, -1), 2))),
    ("root(3+4*j, 3)*(2-j)/(1+j)", 0, (15,),
     lambda: [r * (2 - J) / (1 + J) for r in roots(mpc(3, 4), 3)]),
    # Two values only a tiny real part tells apart, beside a modulus of 1:
    # neither may be taken for the other's residue.
    ("cot(artanh(root(j, 5)))", 2, (15,),
     lambda: [mpmath.cot(mpc(w.real * mp.pi / 200, w.imag))
              for w in (angle_im(mpmath.atanh(r), mp.pi / 200) for r in roots(J, 5))]),
]


def angle_re(w, u):
    """w with its real part an angle in a measure of u radians."""
    return mpc(w.real / u, w.imag)


def angle_im(w, u):
    """w with its imaginary part an angle in a measure of u radians."""
    return mpc(w.real, w.imag / u)


def arcsin_values(z, u):
    """Both values of arcsin z in a measure of u radians: the principal one
    and half a turn, on the side of its real part, less it."""
    w = mpmath.asin(z)
    half = mp.pi if w.real >= 0 else -mp.pi
    return [angle_re(w, u), angle_re(half - w, u)]


def exp_in(w, u):
    """exp of w with its imaginary part read in a measure of u radians."""
    return mpmath.exp(mpc(w.real, w.imag * u))


# Functions of exact and of rounded arguments in each angle measure (a
# circular function reads the real part in it, exp and the hyperbolic ones
# the imaginary part): (engine text, angle measure, values thunk taking the
# measure's radians per unit).
FUNCTION_CHAINS = [
    ("exp(1.3+0.7*j)", 0, lambda u: [mpmath.exp(mpc("1.3", mpf("0.7") * u))]),
    ("sin(ln(2) + j)", 0, lambda u: [mpmath.sin(mpc(mp.log(2) * u, 1))]),
    ("cos(2 - exp(0.3)*j)", 1, lambda u: [mpmath.cos(mpc(2 * u, -mp.exp(mpf("0.3"))))]),
    ("tan(0.4 + ln(2)*j)", 0, lambda u: [mpmath.tan(mpc(mpf("0.4") * u, mp.log(2)))]),
    ("cot(1+j)*sinh(0.5-j)", 2,
     lambda u: [mpmath.cot(mpc(u, 1)) * mpmath.sinh(mpc("0.5", -u))]),
    ("sec(ln(5)*j + 1)", 0, lambda u: [mpmath.sec(mpc(u, mp.log(5)))]),
    ("csch(ln(3) + j)", 1, lambda u: [mpmath.csch(mpc(mp.log(3), u))]),
    ("tanh(exp(0.8) - j)", 0, lambda u: [mpmath.tanh(mpc(mp.exp(mpf("0.8")), -u))]),
    ("coth(0.3 + ln(4)*j)", 2, lambda u: [mpmath.coth(mpc("0.3", mp.log(4) * u))]),
    ("sech(1 - 2*j)*cosh(exp(0.5*j))", 0,
     lambda u: [mpmath.sech(mpc(1, -2)) * mpmath.cosh(mpmath.exp(mpc(0, mpf("0.5"))))]),
    ("ln(ln(3) + 4*j) - lg(2*j + exp(1))", 0,
     lambda u: [mpmath.log(mpc(mp.log(3), 4)) - mpmath.log10(mpc(mp.e, 2))]),
    ("sqrt(ln(3) - j)", 0, lambda u: roots(mpc(mp.log(3), -1), 2)),
    ("root(ln(2) + j, 3)", 1, lambda u: roots(mpc(mp.log(2), 1), 3)),
    ("exp(sin(1+j))", 1, lambda u: [exp_in(mpmath.sin(mpc(u, 1)), u)]),
    ("arctan(0.5 + ln(3)*j)", 0, lambda u: [mpmath.atan(mpc("0.5", mp.log(3)))]),
    ("arccot(ln(2) - 2*j)", 0, lambda u: [mpmath.atan(1 / mpc(mp.log(2), -2))]),
    ("artanh(0.3 + ln(2)*j) - arcoth(2 + ln(3)*j)", 0,
     lambda u: [mpmath.atanh(mpc("0.3", mp.log(2))) - mpmath.atanh(1 / mpc(2, mp.log(3)))]),
    ("arccos(2 - exp(0.3)*j)", 0, lambda u: [s * mpmath.acos(mpc(2, -mp.exp(mpf("0.3"))))
                                              for s in (1, -1)]),
    ("arcosh(ln(5) + 0.5*j)", 0, lambda u: [s * mpmath.acosh(mpc(mp.log(5), "0.5"))
                                             for s in (1, -1)]),
    ("pow(ln(2) + j, 5) - pow(exp(0.25*j), 12)", 0,
     lambda u: [mpmath.power(mpc(mp.log(2), 1), 5) - mpmath.exp(mpc(0, 3))]),
    ("pow(ln(2) + j, exp(0.5) - j)", 0,
     lambda u: [mpmath.power(mpc(mp.log(2), 1), mpc(mp.exp(mpf("0.5")), -1))]),
    ("log(3+j, ln(5) - 2*j)", 2, lambda u: [mpmath.log(mpc(mp.log(5), -2)) / mpmath.log(mpc(3, 1))]),
    # Sums and products over a variable that steps exactly, their terms
    # cancelling in part.
    ("sum(k, 1, 6, pow(-1, k) * exp(k*j/7) / k)", 0,
     lambda u: [mpmath.fsum((-1) ** k * mpmath.exp(J * k / 7) / k for k in range(1, 7))]),
    ("prod(n, 2, 5, 1 + j/(n + sin(n)))", 0,
     lambda u: [mpmath.fprod(1 + J / (n + mp.sin(n)) for n in range(2, 6))]),
    # Angles an inverse or a logarithm gives in degrees or grads.
    ("arcsin(0.4 + ln(2)*j)", 1, lambda u: arcsin_values(mpc("0.4", mp.log(2)), u)),
    ("ln(exp(0.3) - 2*j) + arctan(0.5 + ln(3)*j)", 2,
     lambda u: [angle_im(mpmath.log(mpc(mp.exp(mpf("0.3")), -2)), u) +
                angle_re(mpmath.atan(mpc("0.5", mp.log(3))), u)]),
    ("arcosh(ln(5) + 0.5*j) * artanh(0.3 + ln(2)*j)", 1,
     lambda u: [s * angle_im(mpmath.acosh(mpc(mp.log(5), "0.5")), u) *
                angle_im(mpmath.atanh(mpc("0.3", mp.log(2))), u) for s in (1, -1)]),
]

RADIANS_PER_UNIT = {0: lambda: mpf(1), 1: lambda: mp.pi / 180, 2: lambda: mp.pi / 200}


def literal(x):
    return mpmath.nstr(x, 60, strip_zeros=False, min_fixed=-10**6, max_fixed=10**6)


def near_half(x, precision, offset):
    """The value next to x, relatively `offset` of a unit of its p-th digit
    away from a half of that unit."""
    e = int(mpmath.floor(mpmath.log10(abs(x))))
    unit = mpf(10) ** (e - precision + 1)
    return (mpmath.floor(x / unit) + mpf(1) / 2 + offset) * unit


def function_cases():
    """Each chain times a literal of 60 digits that moves its first value's
    real part, then its imaginary part, next to a rounding boundary of the
    digits shown: a bound too small shows a wrong digit there."""
    for text, angle, f in FUNCTION_CHAINS:
        for precision in (15, 50):
            mp.dps = DPS
            values = f(RADIANS_PER_UNIT[angle]())
            for k, offset in ((0, mpf(10) ** -(3 + precision % 4)), (1, -mpf(10) ** -5)):
                part = values[0].real if k == 0 else values[0].imag
                c = mpf(literal(near_half(part, precision, offset) / part))
                yield ("(%s) * %s" % (text, literal(c)), angle, precision,
                       lambda vs=values, c=c: [v * c for v in vs])


def cleaned(v):
    """v with a part that is a residue of the reference's own roundings (far
    below its working digits) taken for the 0 it is."""
    def part(x):
        return mpf(0) if abs(x) < mpf(10) ** (-DPS + 50) * abs(v) else x
    return mpc(part(v.real), part(v.imag))


def dedupe(values, precision):
    """The values as the engine lists them: those alike at the digits shown
    once."""
    out = []
    for v in map(cleaned, values):
        key = (text_of(v.real, precision), text_of(v.imag, precision))
        if key not in [k for k, _ in out]:
            out.append((key, v))
    return [v for _, v in out]


def row(text, angle, precision, f):
    mp.dps = DPS
    values = dedupe(f(), precision)
    expected = ";".join("%s %s" % (text_of(v.real, precision + 20), text_of(v.imag, precision + 20))
                        for v in values)
    return '    {%s, u"%s", %d, %d, "%s", 0},' % (C, text, angle, precision, expected)


def main():
    rows = [row(text, angle, precision, f)
            for text, angle, precisions, f in CASES for precision in precisions]
    rows += [row(text, angle, precision, f) for text, angle, precision, f in function_cases()]
    write_cases(os.path.join("tests", "engine", "ComplexBoundExpected.inc"),
                "tools/gen_complex_bound_expected.py", "static const EdgeCase kComplexBoundCases[]",
                rows)


if __name__ == "__main__":
    main()
