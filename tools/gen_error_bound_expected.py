#!/usr/bin/python3
"""Writes tests/engine/ErrorBoundExpected.inc: Real expressions (radians)
whose first evaluation's error bound passes through functions of rounded
arguments and through sums that cancel, each placed next to a rounding
boundary of the digits shown, so that a bound too small would show a wrong
digit; with mpmath's value as a decimal text of the precision plus 20
digits; and values that must take one evaluation, or two.

A chain's value v is moved next to the boundary by a literal c of 60 digits:
v * c, or v - c after a cancellation of one to three digits, lands 10^-(p+2)
to 10^-(p+6) of a unit of the p-th digit (relatively) above or below a half.

Run once from the repository root; the output is committed."""

import os
import sys

os.environ["MPMATH_NOGMPY"] = "1"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mpmath  # noqa: E402
from mpmath import mp, mpf  # noqa: E402

from mpref import write_cases  # noqa: E402

DPS = 400
LITERAL_DIGITS = 60

# Functions of rounded arguments, ill-conditioned ones among them (engine
# text, value). log(a, b) is the logarithm of b to the base a.
CHAINS = [
    ("exp(sin(1))", lambda: mp.exp(mp.sin(1))),
    ("exp(30*sin(1.1))", lambda: mp.exp(30 * mp.sin(mpf("1.1")))),
    ("tan(1.5 + sin(1)/100)", lambda: mp.tan(mpf("1.5") + mp.sin(1) / 100)),
    ("ln(1.5 + sin(0.3))", lambda: mp.log(mpf("1.5") + mp.sin(mpf("0.3")))),
    ("pow(ln(7), 3.1)", lambda: mp.log(7) ** mpf("3.1")),
    ("pow(1.0001 + sin(1)/1000, 2000.5)",
     lambda: (mpf("1.0001") + mp.sin(1) / 1000) ** mpf("2000.5")),
    ("pow(2.5, sqrt(3)*10)", lambda: mpf("2.5") ** (mp.sqrt(3) * 10)),
    ("arcsin(0.99 + sin(1)/1000)", lambda: mp.asin(mpf("0.99") + mp.sin(1) / 1000)),
    ("artanh(0.9 + cos(1)/100)", lambda: mp.atanh(mpf("0.9") + mp.cos(1) / 100)),
    ("cosh(20*ln(3))", lambda: mp.cosh(20 * mp.log(3))),
    ("sinh(sqrt(2)/3)", lambda: mp.sinh(mp.sqrt(2) / 3)),
    ("root(exp(3), 3)", lambda: mp.root(mp.exp(3), 3)),
    ("root(exp(3), 3.5)", lambda: mp.exp(3) ** (1 / mpf("3.5"))),
    ("root(7, sqrt(5))", lambda: mpf(7) ** (1 / mp.sqrt(5))),
    ("log(7, exp(2.2))", lambda: mpf("2.2") / mp.log(7)),
    ("log(sqrt(3), 10)", lambda: mp.log(10) / mp.log(mp.sqrt(3))),
    ("arccos(cos(1)/2 + 0.3)", lambda: mp.acos(mp.cos(1) / 2 + mpf("0.3"))),
    ("arccot(sin(2)*3)", lambda: mp.acot(mp.sin(2) * 3)),
    ("sec(1.2 + sin(0.1))", lambda: mp.sec(mpf("1.2") + mp.sin(mpf("0.1")))),
    ("csch(sin(0.5))", lambda: mp.csch(mp.sin(mpf("0.5")))),
    ("arcsec(1 + exp(-3))", lambda: mp.asec(1 + mp.exp(-3))),
    ("arcosh(1 + exp(-5))", lambda: mp.acosh(1 + mp.exp(-5))),
    ("lg(sqrt(11))", lambda: mp.log10(mp.sqrt(11))),
    ("cot(exp(0.4))", lambda: mp.cot(mp.exp(mpf("0.4")))),
    ("cos(3*sqrt(2))", lambda: mp.cos(3 * mp.sqrt(2))),
    ("abs(sin(4))", lambda: abs(mp.sin(4))),
]
PRECISIONS = (15, 50)

# Values the first evaluation's bound vouches for (1: no second evaluation)
# and values whose condition is too large for it (2: a second one runs).
ONCE = [
    ("exp(sin(1))", lambda: mp.exp(mp.sin(1))),
    ("pow(2, 0.5)", lambda: mp.sqrt(2)),
    ("ln(3) - sin(1)", lambda: mp.log(3) - mp.sin(1)),
    ("pow(ln(7), 3.1)", lambda: mp.log(7) ** mpf("3.1")),
    ("arctan(sqrt(3)/2)", lambda: mp.atan(mp.sqrt(3) / 2)),
    ("exp(1.5)*sin(2) + cos(3)", lambda: mp.exp(mpf("1.5")) * mp.sin(2) + mp.cos(3)),
    ("root(10, 3) * sinh(ln(2))", lambda: mp.cbrt(10) * mp.sinh(mp.log(2))),
    ("log(2, sqrt(5))", lambda: mp.log(mp.sqrt(5)) / mp.log(2)),
    # A cancellation of a few bits, and a large term elsewhere that vanished.
    ("exp(1.5) - 4.4", lambda: mp.exp(mpf("1.5")) - mpf("4.4")),
    ("sin(2) + 0*(pow(10, 40) + 1)", lambda: mp.sin(2)),
]
TWICE = [
    ("ln(exp(0.0000000001))", lambda: mp.log(mp.exp(mpf("1e-10")))),
    ("tan(1.5707963 + sin(1)/100000000)",
     lambda: mp.tan(mpf("1.5707963") + mp.sin(1) / 100000000)),
    ("exp(1) - 2.718281828", lambda: mp.e - mpf("2.718281828")),
    ("pow(1 + sqrt(2)/1000000000, 1000000000)",
     lambda: (1 + mp.sqrt(2) / 1000000000) ** 1000000000),
]


def literal(x):
    return mpmath.nstr(x, LITERAL_DIGITS, strip_zeros=False, min_fixed=-10**6,
                       max_fixed=10**6)


def near_half(x, precision, offset):
    """The value next to x's, relatively `offset` of a unit of its p-th digit
    away from a half of that unit."""
    e = int(mpmath.floor(mpmath.log10(abs(x))))
    unit = mpf(10) ** (e - precision + 1)
    half = (mpmath.floor(x / unit) + mpf(1) / 2) * unit
    return half + offset * unit


def cases():
    for evaluations, table in ((1, ONCE), (2, TWICE)):
        for text, f in table:
            for precision in (15, 50, 100):
                mp.dps = DPS
                yield text, precision, f(), evaluations
    for text, f in CHAINS:
        for precision in PRECISIONS:
            mp.dps = DPS
            v = f()
            # v * c next to a half.
            for offset in (mpf(10) ** -(3 + precision % 4), -mpf(10) ** -5):
                target = near_half(v, precision, offset)
                c = mpf(literal(target / v))
                yield "%s * %s" % (text, literal(c)), precision, v * c, 0
            # v - c after 10^-k of v cancels.
            for k, offset in ((1, mpf(10) ** -4), (3, -mpf(10) ** -3)):
                r = v * mpf(10) ** -k * mpf("1.2345")
                target = near_half(r, precision, offset)
                c = mpf(literal(v - target))
                yield "%s - %s" % (text, literal(c)), precision, v - c, 0


def main():
    rows = []
    for text, precision, value, evaluations in cases():
        expected = mpmath.nstr(value, precision + 20, strip_zeros=False, min_fixed=1,
                               max_fixed=0)
        rows.append('    {u"%s", %d, "%s", %d},' % (text, precision, expected, evaluations))
    write_cases(os.path.join("tests", "engine", "ErrorBoundExpected.inc"),
                "tools/gen_error_bound_expected.py", "static const BoundCase kBoundCases[]", rows)


if __name__ == "__main__":
    main()
