#!/usr/bin/python3
"""Writes tests/engine/DigitsEdgesExpected.inc: expressions where the check at
a higher precision meets its edges (fractions behind a factor, exact-zero
Complex parts beside stable ones, functions near their poles and branch
points, huge arguments of periodic functions), each with mpmath's value at
1,200 digits and more, as decimal texts of the precision plus 20 digits, or
the failure the engine must report where no value exists.

Run once from the repository root; the output is committed."""

import os
import sys

os.environ["MPMATH_NOGMPY"] = "1"
# The references of long literals and huge powers pass Python's default bound.
sys.set_int_max_str_digits(0)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mpmath  # noqa: E402
from mpmath import mp, mpc, mpf  # noqa: E402

from mpref import write_cases  # noqa: E402

R, Q, I, C = "R", "Q", "I", "C"
# Working digits of the reference: far more than any case cancels; the sine
# of 10^19000 takes its own.
DPS = 14000
OUT_OF_RANGE = 157
DIGITS_UNCONFIRMED = 608
# 13,001 digits.
LONG_LITERAL = "1." + "0123456789" * 1300
# 13,001 digits before the point: its cut keeps the point where it is.
LONG_WHOLE = "1" + "0123456789" * 1300 + ".5"
# 1 + 10^-46 with 120 more digits; 1 + 10^-60 as 80 digits.
NEAR_ONE = "1." + "0" * 45 + "1" + "0123456789" * 12
ABOVE_ONE = "1." + "0" * 59 + "1" + "0" * 20
BELOW_ONE = "0." + "9" * 70 + "123"
# 1 + 10^-3001: past the check's usual last round at 15 digits.
PAST_CEILING = "1." + "0" * 3000 + "1"
with mpmath.workdps(200):
    PI_120 = mpmath.nstr(mp.pi, 120, strip_zeros=False)
    HALF_PI_120 = mpmath.nstr(mp.pi / 2, 120, strip_zeros=False)
# The values a Complex result lists at most (the default setting).
RESULTS = 10


def text_of(x, digits):
    """A decimal text of x with `digits` significant digits."""
    if x == 0:
        return "0"
    return mpmath.nstr(x, digits, strip_zeros=False, min_fixed=1, max_fixed=0)


def grads(x):
    """A whole number of grads, reduced by whole turns in integers first."""
    return mpf(x % 400) * mp.pi / 200


def degrees(x):
    """A whole number of degrees, reduced by whole turns in integers first."""
    return mpf(x % 360) * mp.pi / 180


def root_branches(x, n, count):
    """The first `count` n-th roots of the positive x, k = 0, 1, ...: the
    modulus x^(1/n), the angles 2 pi k / n."""
    r = mpmath.root(x, n)
    return [r * mpmath.expjpi(2 * mpf(k) / n) for k in range(count)]


def sine_of_huge(power):
    """sin(10^power) at power + 1,200 digits."""
    with mpmath.workdps(power + 1200):
        return +mpmath.sin(mpf(10) ** power)


def coth_of_huge_power_roots():
    """The fourth roots of coth(z^w) in degrees: z^w lies near 10^-259061582,
    and the imaginary part of coth's argument is read in degrees."""
    with mpmath.workdps(200):
        z = mpc("-0.00007543120502", "0.00000000057508303018908167641")
        v = mpmath.exp(mpc(60000000, 8586100) * mpmath.log(z))
        c = 1 / mpmath.tanh(mpc(v.real, v.imag * mp.pi / 180))
        r = mpmath.root(c, 4)
        return [r * mpmath.expjpi(mpf(k) / 2) for k in range(4)]


def listed_by_the_table(kind, first, last):
    """The values the Complex table's model of the engine lists for a sum or
    product of cube roots of n, in its branch counter's order."""
    import digits_table_complex

    with mpmath.workdps(200):
        node = digits_table_complex.loop(kind, first, last,
                                         lambda n: digits_table_complex.root_node(n, 3))
        listed = digits_table_complex.values_at(node, 200)[1]
        # Its residues of rounding (1e-201 beside 1.26) are 0.
        tiny = mpf(10) ** -150
        listed = [mpc(0 if abs(v.real) < abs(v) * tiny else v.real,
                      0 if abs(v.imag) < abs(v) * tiny else v.imag) for v in listed]
    mp.dps = DPS
    return listed


def signed_sums():
    """The first RESULTS distinct values of the sum of s1 s2 n over n = 1 to
    5, the branches' signs counted up with the first root's as the lowest
    bit."""
    values = []
    for counter in range(1 << 10):
        total = sum(n * (-1) ** (((counter >> (2 * n - 2)) & 1) + ((counter >> (2 * n - 1)) & 1))
                    for n in range(1, 6))
        if total not in values:
            values.append(total)
        if len(values) == RESULTS:
            break
    return [mpc(v) for v in values]



def nonreal_power(base, exponent):
    """The failure of a Real power whose value is not real: a negative base to
    an exponent that is no whole number."""
    value = mpmath.power(mpc(base), exponent)
    if abs(value.imag) <= abs(value) * mpf(10) ** -100:
        raise ValueError("a real power")
    return OUT_OF_RANGE



def beyond_reach(value):
    """The failure of a value that exists but lies past every digit the
    engine may take: no digit, never a 0."""
    if value == 0 or abs(value) >= mpf(10) ** -12000:
        raise ValueError("a value within reach")
    return DIGITS_UNCONFIRMED

def saturated_coth(z):
    """The failure of a function of coth(z) at its pole 1 where coth(z) lies
    past every digit the engine may take from 1 (coth z - 1 is about
    2 e^-2z): the value exists, so no digit, never the domain error."""
    if abs(2 * mpmath.exp(-2 * z)) >= mpf(10) ** -12000:
        raise ValueError("coth within reach of 1")
    return DIGITS_UNCONFIRMED


def tanh_terms_sum(x):
    """sum(n, 1, 2, tanh(-x*n) + 1), each term as 2 / (1 + e^2xn), which
    cancels nothing."""
    return sum(2 / (1 + mpmath.exp(2 * x * n)) for n in (1, 2))


def sinh_ratio(power):
    """sinh(x)/x - 1 for x = 10^-power, at the digits its cancellation takes."""
    with mpmath.workdps(2 * power + 100):
        x = mpf(10) ** -power
        return +(mpmath.sinh(x) / x - 1)


# (number type, engine text, angle measure, precisions, value thunk or an
# error code, variables defined above the text). A thunk gives one value or a
# list (the Complex values, in any order).
CASES = [
    # Only a whole number before a fraction of whole numbers is a mixed number.
    (R, "2((3)/(4))", 0, (15,), lambda: mpf(11) / 4),
    (R, "-2((3)/(4))", 0, (15,), lambda: -mpf(11) / 4),
    (R, "2((pi)/(4))", 0, (15, 50), lambda: 2 * mp.pi / 4),
    (R, "2((sqrt(2))/(2))", 0, (15,), lambda: 2 * mp.sqrt(2) / 2),
    (R, "2((x)/(y))", 0, (15,), lambda: 2 * mpf(1) / 2),
    (R, "6((m)/(2 m))", 0, (15,), lambda: mpf(6) / 2),
    (R, "2.5((3)/(4))", 0, (15,), lambda: mpf("2.5") * 3 / 4),
    (R, "a((1)/(2))", 0, (15,), lambda: mpf(3) / 2),
    (C, "2((3)/(4))", 0, (15,), lambda: mpc(mpf(11) / 4)),
    (C, "-2((3)/(4))", 0, (15,), lambda: mpc(-mpf(11) / 4)),
    (C, "2((pi)/(4))", 0, (15,), lambda: mpc(2 * mp.pi / 4)),
    (C, "2((sqrt(2))/(2))", 0, (15,),
     lambda: [mpc(2 * mp.sqrt(2) / 2), mpc(-2 * mp.sqrt(2) / 2)]),
    (C, "2((x)/(y))", 0, (15,), lambda: mpc(1)),
    (C, "6((m)/(2 m))", 0, (15,), lambda: mpc(3)),
    (C, "2.5((3)/(4))", 0, (15,), lambda: mpc(mpf("2.5") * 3 / 4)),
    (C, "a((1)/(2))", 0, (15,), lambda: mpc(mpf(3) / 2)),
    (Q, "2((3)/(4))", 0, (15,), lambda: "11/4"),
    (Q, "-2((3)/(4))", 0, (15,), lambda: "-11/4"),
    (Q, "2((x)/(y))", 0, (15,), lambda: "1"),
    (Q, "2.5((3)/(4))", 0, (15,), lambda: "15/8"),
    (Q, "a((1)/(2))", 0, (15,), lambda: "3/2"),
    (I, "2((3)/(4))", 0, (15,), lambda: "2"),
    (I, "-2((3)/(4))", 0, (15,), lambda: "-2"),
    (I, "2((4)/(y))", 0, (15,), lambda: "4"),
    # A Complex part that is exactly 0 beside a stable part.
    (C, "pow(e, j*pi)", 0, (15, 50), lambda: mpc(-1)),
    (C, "pow(e, j*pi/2)", 0, (15,), lambda: mpc(0, 1)),
    (C, "pow(e, 2*j*pi)", 0, (15,), lambda: mpc(1)),
    (C, "sqrt(2)*sqrt(2) - 2", 0, (15, 100), lambda: [mpc(0), mpc(-4)]),
    (C, "pow(sin(2), 2) + pow(cos(2), 2) - 1", 0, (15,), lambda: mpc(0)),
    (C, "pow(e, ln(j))", 0, (15,), lambda: mpc(0, 1)),
    (C, "pow(exp(j), j)", 0, (15,), lambda: mpc(mpmath.exp(-1))),
    (C, "exp(ln(11)) - 11", 0, (50,), lambda: mpc(0)),
    (C, "pow(0, 1.5+j)", 0, (15,), lambda: mpc(0)),
    # A whole power of a value whose real part lies far below the other:
    # the product of seven factors keeps its digits, a power through ln z
    # left a residue that the check could only settle to 0.
    (C, "pow(sinh(j) - exp(-712351.88146333 + 0.000004075352161722608*j), 7)", 0, (15, 50),
     lambda: mpmath.fprod([mpmath.sinh(mpc(0, 1)) -
                           mpmath.exp(mpc("-712351.88146333", "0.000004075352161722608"))] * 7)),
    (C, "root(0.00247, 34927945070138200000000)", 0, (15,),
     lambda: root_branches(mpf("0.00247"), mpf(34927945070138200000000), RESULTS)),
    # Multi-valued sums and products: 2^41 and 2^26 choices of branch that
    # meet one value and two.
    (C, "sum(n, 4, 44, 1 sin(arcsin(n)))", 0, (15, 50, 100), lambda: mpc(sum(range(4, 45)))),
    # Each term's sine is of pi/2 rounded, whose nearness to 1 MPFR resolves
    # only at twice the bits, in each of 1,024 passes.
    (C, "sum(n, 4, 44, sin(arcsin(n)))", 0, (100,), lambda: mpc(sum(range(4, 45)))),
    (C, "prod(n, 3, 28, tan(arccos(n)))", 0, (15, 50, 100),
     lambda: [mpmath.fprod(mpmath.tan(mpmath.acos(n)) for n in range(3, 29)) * s
              for s in (1, -1)]),
    # Two branches alike at the first precisions only: cos(10^-30) is 1
    # there, and both roots are 0.
    (C, "sqrt(cos(pow(10, -30)) - 1)", 0, (15,),
     lambda: [mpmath.sqrt(mpmath.cos(mpf(10) ** -30) - 1) * s for s in (1, -1)]),
    # Functions whose argument lies nearer a pole, a branch point or a point
    # of fast change than its rounding at the first precisions.
    (R, "coth(2000) - 1", 0, (15,), lambda: mpmath.coth(2000) - 1),
    (R, "exp(pow(10, -2000)) - 1", 0, (15,), lambda: mpmath.expm1(mpf(10) ** -2000)),
    (R, "coth(cosh(9)) - 1", 0, (15,), lambda: mpmath.coth(mpmath.cosh(9)) - 1),
    (R, "log(coth(cosh(9)), 7)", 0, (15, 50),
     lambda: mpmath.log(7) / mpmath.log(mpmath.coth(mpmath.cosh(9)))),
    (R, "coth(1000) - 1", 0, (15,), lambda: mpmath.coth(1000) - 1),
    (R, "tanh(1000) - 1", 0, (15,), lambda: mpmath.tanh(1000) - 1),
    (R, "ln(coth(1000))", 0, (15,), lambda: mpmath.log(mpmath.coth(1000))),
    # Past the precision growth's ceiling, where coth and tanh are their sign
    # at every step below it: no digit, never a 0.
    (R, "coth(30000) - 1", 0, (15,), lambda: DIGITS_UNCONFIRMED),
    (R, "tanh(-30000) + 1", 0, (15,), lambda: DIGITS_UNCONFIRMED),
    # The same saturation in a loop's terms, taken away in the body or after
    # the sum: a value within reach, or none, never a 0.
    (R, "sum(n, 1, 2, tanh(-30000*n) + 1)", 0, (15,), lambda: beyond_reach(tanh_terms_sum(30000))),
    (C, "sum(n, 1, 2, tanh(-30000*n) + 1)", 0, (15,), lambda: beyond_reach(tanh_terms_sum(30000))),
    (R, "sum(n, 1, 2, tanh(-3000*n)) + 2", 0, (15,), lambda: tanh_terms_sum(3000)),
    # Only the second term saturates: the loop's compact body notes it too.
    (R, "sum(n, 1, 2, tanh(-30000*(n - 1))) + 1", 0, (15,),
     lambda: beyond_reach(2 / (1 + mpmath.exp(60000)))),
    (R, "sum(n, 1, 2, tanh(-3000*(n - 1))) + 1", 0, (15,), lambda: 2 / (1 + mpmath.exp(6000))),
    (R, "prod(n, 1, 2, tanh(30000*n)) - 1", 0, (15,),
     lambda: beyond_reach(-tanh_terms_sum(30000) + 4 / ((1 + mpmath.exp(60000)) *
                                                        (1 + mpmath.exp(120000))))),
    (R, "ln(cos(pow(0.0000000000000000000000000109165017148382, 11)))", 0, (15, 50, 100),
     lambda: mpmath.log(mpmath.cos(mpf("1.09165017148382e-26") ** 11))),
    (R, "sin(pow(200000000000000000000000, 6))", 2, (50,),
     lambda: mpmath.sin(grads(200000000000000000000000 ** 6))),
    # A literal of more digits than one call may take is cut to as many.
    (R, "ln(%s)" % LONG_LITERAL, 0, (15, 50, 100), lambda: mpmath.log(mpf(LONG_LITERAL))),
    (R, "exp(%s)" % LONG_LITERAL, 0, (15, 50, 100), lambda: mpmath.exp(mpf(LONG_LITERAL))),
    (R, "sin(%s)" % LONG_LITERAL, 0, (15, 50), lambda: mpmath.sin(mpf(LONG_LITERAL))),
    (R, "ln(%s)" % LONG_WHOLE, 0, (15,), lambda: mpmath.log(mpf(LONG_WHOLE))),
    (C, "ln(%s)" % LONG_LITERAL, 0, (15,), lambda: mpc(mpmath.log(mpf(LONG_LITERAL)))),
    # A smooth function takes only the digits of a literal that its size and
    # the working precision ask; where the rest made the value, the check
    # takes more of them: 1 + 10^-46 and pi to 120 digits cut at the first
    # precisions are 1 and a multiple of pi, 1 + 10^-60 is 1.
    (R, "ln(%s)" % NEAR_ONE, 0, (15, 50), lambda: mpmath.log(mpf(NEAR_ONE))),
    (C, "ln(%s)" % NEAR_ONE, 0, (15,), lambda: mpc(mpmath.log(mpf(NEAR_ONE)))),
    (R, "lg(%s)" % NEAR_ONE, 0, (15,), lambda: mpmath.log10(mpf(NEAR_ONE))),
    (R, "sin(%s)" % PI_120, 0, (15, 100), lambda: mpmath.sin(mpf(PI_120))),
    (R, "tan(%s)" % HALF_PI_120, 0, (15,), lambda: mpmath.tan(mpf(HALF_PI_120))),
    (R, "arccos(%s)" % ABOVE_ONE, 0, (15,), lambda: OUT_OF_RANGE),
    (R, "arcsin(%s)" % BELOW_ONE, 0, (15,), lambda: mpmath.asin(mpf(BELOW_ONE))),
    # What the cut dropped cancels later: e times (e^(10^-3001) - 1).
    (R, "exp(%s) - e" % PAST_CEILING, 0, (15,), lambda: mpmath.exp(mpf(PAST_CEILING)) - mp.e),
    (C, "exp(%s) - e" % PAST_CEILING, 0, (15,),
     lambda: mpc(mpmath.exp(mpf(PAST_CEILING)) - mp.e)),
    # Functions of two arguments cut a literal as the smooth ones do, by the
    # working precision and both arguments' sizes.
    (R, "pow(%s, 2.5)" % LONG_LITERAL, 0, (15, 50, 100),
     lambda: mpmath.power(mpf(LONG_LITERAL), mpf("2.5"))),
    (R, "pow(2.5, %s)" % LONG_LITERAL, 0, (15, 100),
     lambda: mpmath.power(mpf("2.5"), mpf(LONG_LITERAL))),
    (R, "pow(%s, 300)" % LONG_WHOLE, 0, (15,), lambda: mpmath.power(mpf(LONG_WHOLE), 300)),
    (R, "root(%s, 3)" % LONG_LITERAL, 0, (15, 50), lambda: mpmath.cbrt(mpf(LONG_LITERAL))),
    # log(b, x) is the logarithm of x to the base b.
    (R, "log(%s, 7)" % LONG_LITERAL, 0, (15, 50),
     lambda: mpmath.log(7) / mpmath.log(mpf(LONG_LITERAL))),
    (C, "pow(%s, 2.5)" % LONG_LITERAL, 0, (15,),
     lambda: mpc(mpmath.power(mpf(LONG_LITERAL), mpf("2.5")))),
    (C, "log(%s, 7)" % LONG_LITERAL, 0, (15,),
     lambda: mpc(mpmath.log(7) / mpmath.log(mpf(LONG_LITERAL)))),
    # Where the dropped digits made the value: 1 + 10^-46 cut to 1, then 1
    # taken away, or a logarithm of 0; past the usual last round, a failure.
    (R, "pow(%s, 2) - 1" % NEAR_ONE, 0, (15,), lambda: mpf(NEAR_ONE) ** 2 - 1),
    (R, "pow(7, %s) - 7" % NEAR_ONE, 0, (15,), lambda: mpmath.power(7, mpf(NEAR_ONE)) - 7),
    (R, "root(%s, 2) - 1" % NEAR_ONE, 0, (15,), lambda: mpmath.sqrt(mpf(NEAR_ONE)) - 1),
    (R, "log(10, %s)" % NEAR_ONE, 0, (15,), lambda: mpmath.log10(mpf(NEAR_ONE))),
    (R, "log(%s, 10)" % NEAR_ONE, 0, (15,), lambda: 1 / mpmath.log10(mpf(NEAR_ONE))),
    (C, "pow(%s, 2) - 1" % NEAR_ONE, 0, (15,), lambda: mpc(mpf(NEAR_ONE) ** 2 - 1)),
    (R, "pow(%s, 3) - 1" % PAST_CEILING, 0, (15,), lambda: mpf(PAST_CEILING) ** 3 - 1),
    (R, "1/(pow(%s, 3) - 1)" % PAST_CEILING, 0, (15,), lambda: 1 / (mpf(PAST_CEILING) ** 3 - 1)),
    (R, "1/(exp(%s) - e)" % PAST_CEILING, 0, (15,),
     lambda: 1 / (mpmath.exp(mpf(PAST_CEILING)) - mp.e)),
    # The same inside the bodies of loops, term by term.
    (R, "sum(n, 1, 10, sin(%s*n))" % LONG_LITERAL, 0, (15, 50),
     lambda: mpmath.fsum(mpmath.sin(mpf(LONG_LITERAL) * n) for n in range(1, 11))),
    (R, "prod(n, 1, 4, pow(%s, n/2))" % LONG_LITERAL, 0, (15,),
     lambda: mpmath.fprod(mpmath.power(mpf(LONG_LITERAL), mpf(n) / 2) for n in range(1, 5))),
    (R, "int(t, 0, 1, exp(%s*t))" % LONG_LITERAL, 0, (15,),
     lambda: mpmath.expm1(mpf(LONG_LITERAL)) / mpf(LONG_LITERAL)),
    (C, "sum(n, 1, 3, ln(%s*n))" % LONG_LITERAL, 0, (15,),
     lambda: mpc(mpmath.fsum(mpmath.log(mpf(LONG_LITERAL) * n) for n in range(1, 4)))),
    (R, "sum(n, 1, 3, n*ln(%s))" % NEAR_ONE, 0, (15,), lambda: 6 * mpmath.log(mpf(NEAR_ONE))),
    (R, "sum(n, 1, 3, exp(%s*n) - pow(e, n))" % PAST_CEILING, 0, (15,),
     lambda: mpmath.fsum(mpmath.exp(mpf(PAST_CEILING) * n) - mp.e ** n for n in range(1, 4))),
    # e^(2x - 1) - e^x, its terms alike once x is cut to 1.
    (R, "1/sum(n, 1, 2, exp(%s*n)/pow(e, n - 1)*(2*n - 3))" % PAST_CEILING, 0, (15,),
     lambda: 1 / mpmath.fsum(mpmath.exp(mpf(PAST_CEILING) * n) / mp.e ** (n - 1) * (2 * n - 3)
                             for n in (1, 2))),
    # The part a Complex function turns by is an angle in the measure: a huge
    # one rounded at the first precision holds no value, a tiny one leaves a
    # cosine at 1.
    (C, "exp(j * pow(7, 45))", 2, (15, 50), lambda: mpmath.expj(grads(7 ** 45))),
    (C, "exp(j * pow(13, 42))", 1, (15,), lambda: mpmath.expj(degrees(13 ** 42))),
    (C, "sinh(j * pow(7, 40))", 2, (15,), lambda: mpc(0, mpmath.sin(grads(7 ** 40)))),
    (C, "cosh(j * pow(13, 31))", 1, (15,), lambda: mpc(mpmath.cos(degrees(13 ** 31)))),
    (C, "exp(pow(10, -1124) * j) - 1", 0, (15,),
     lambda: mpmath.expj(mpf(10) ** -1124) - 1),
    (C, "exp(pow(10, -892) * j) - 1", 1, (15, 50),
     lambda: mpmath.expj(mpf(10) ** -892 * mp.pi / 180) - 1),
    # A tiny argument absorbed into pi/2, or a tiny exponent into 1.
    (R, "cot(arccos(pow(0.000000000000000000000000000052624284990586, 9)))", 0, (15,),
     lambda: mpmath.cot(mpmath.acos(mpf("0.000000000000000000000000000052624284990586") ** 9))),
    (R, "arccot(pow(0.0000000000000000000000000001, 9)) - pi/2", 0, (15,),
     lambda: mpmath.acot(mpf("1e-28") ** 9) - mp.pi / 2),
    (R, "log(log(e, pow(945328500000000000000000000, 9)), "
        "pow(pow(2, 8), pow(0.0000000000000000000000000016, 7)))", 0, (15,),
     lambda: mpmath.log(mpmath.power(256, mpf("0.0000000000000000000000000016") ** 7))
     / mpmath.log(mpmath.log(mpf(945328500000000000000000000) ** 9))),
    # Squares of e^300 that cancel to an exact 0.
    (R, "pow(cosh(300), 2) - pow(sinh(300), 2) - 1", 0, (15,), lambda: mpf(0)),
    (C, "pow(sin(0.000162 + 300*j), 2) + pow(cos(0.000162 + 300*j), 2) - 1", 0, (15,),
     lambda: mpc(0)),
    # The same past the check's usual last round: the squares hold the
    # difference only at thousands of digits, below which the result is -1.
    (R, "pow(cosh(8000), 2) - pow(sinh(8000), 2) - 1", 0, (15, 50), lambda: mpf(0)),
    (R, "pow(cosh(3000), 2) - pow(sinh(3000), 2) - 1", 0, (15,), lambda: mpf(0)),
    (R, "pow(cosh(1000), 2) - pow(sinh(1000), 2) - 1", 0, (15,), lambda: mpf(0)),
    (R, "pow(cosh(8000), 2) - pow(sinh(8000), 2) - 1 + pow(10, -40)", 0, (15,),
     lambda: mpf(10) ** -40),
    (C, "pow(sin(1 + 8000*j), 2) + pow(cos(1 + 8000*j), 2) - 1", 0, (15,), lambda: mpc(0)),
    # A term below a residue's rounding, added after the cancellation or
    # before it: the residue falls with the precision down to the term.
    (R, "sqrt(2)*sqrt(2) - 2 + pow(10, -300)", 0, (15, 50), lambda: mpf(10) ** -300),
    (R, "(sqrt(2)*sqrt(2) + pow(10, -300)) - 2", 0, (15,), lambda: mpf(10) ** -300),
    (C, "pow(e, j*pi) + 1 + pow(10, -300)*j", 0, (15,), lambda: mpc(0, mpf(10) ** -300)),
    (C, "pow(sin(2), 2) + pow(cos(2), 2) - 1 + pow(10, -250)", 0, (15, 100),
     lambda: mpc(mpf(10) ** -250)),
    # Exactly 0 at every precision, each term correctly rounded alike; and
    # the same beside a term a sum or a function took below its rounding.
    (C, "(cos(14.03105796315804) + (j * sin(14.03105796315804))) - exp(j * 14.03105796315804)",
     0, (15, 100), lambda: mpc(0)),
    (R, "(1 + pow(10, -300)) - 1", 0, (15,), lambda: mpf(10) ** -300),
    (C, "(1 + pow(10, -300)*j) - 1", 0, (15,), lambda: mpc(0, mpf(10) ** -300)),
    (R, "cos(pow(10, -200)) - 1", 0, (15,), lambda: mpmath.cos(mpf(10) ** -200) - 1),
    # A Complex cosine's part is 0 only where the argument's part lies
    # exactly on a right angle: not a rounded one there at every precision
    # below what it lost, nor one a sum moved there by a term below its
    # rounding (the engine's Complex cosine in grads: cos of the real part
    # in grads times cosh of the other).
    (C, "cos(arccot(pow(10, -300)))", 1, (15,), lambda: mpc(mpmath.sin(mpf(10) ** -300))),
    (C, "sec(arccot(0.0000000000000000000000000223936 / (0.0000000001704 + 29935793256.69*j)))",
     0, (15,), lambda: mpmath.sec(mpmath.acot(mpf("0.0000000000000000000000000223936")
                                              / mpc("0.0000000001704", "29935793256.69")))),
    (C, "cos(300 + pow(10, -300) + 0.5*j)", 2, (15,),
     lambda: mpc(mpmath.cos((300 + mpf(10) ** -300) * mp.pi / 200) * mpmath.cosh(mpf("0.5")),
                 -mpmath.sin((300 + mpf(10) ** -300) * mp.pi / 200) * mpmath.sinh(mpf("0.5")))),
    (C, "cos(pow(10, -200)) - 1", 0, (15,), lambda: mpc(mpmath.cos(mpf(10) ** -200) - 1)),
    # The real part of tanh lies within e^-14359 of 1: the difference's
    # real part holds only past 6,236 digits.
    (C, "tanh((7179.600565942 + 4823190209.787592*j)) - "
        "tanh((7179.600565942 + 4823190209.787592*j) * (1 + pow(10, -39)))", 0, (15,),
     lambda: mpmath.tanh(mpc("7179.600565942", "4823190209.787592"))
     - mpmath.tanh(mpc("7179.600565942", "4823190209.787592") * (1 + mpf(10) ** -39))),
    # A power of j to an exponent of more digits than the check's first
    # round: the logarithm's rounding grows with the exponent, and a part
    # below the other's last bit follows the exponent's precision, not the
    # working one.
    (C, "sinh(pow(j, 1%s))" % ("03" + "0" * 50), 0, (15, 100), lambda: mpc(mpmath.sinh(1))),
    (C, "sinh(pow(j, 1%s))" % ("03" + "0" * 49 + "1"), 0, (15,), lambda: mpc(0, mpmath.sin(1))),
    # Exact zeros through a function and its inverse, each value of the
    # inverse giving the same residue of a rounding.
    (C, "cosh(arcosh(2+3*j)) - (2+3*j)", 0, (15, 50), lambda: mpc(0)),
    (C, "sin(arcsin(2+3*j)) - (2+3*j)", 0, (15,), lambda: mpc(0)),
    (C, "pow(sqrt(2+3*j), 2) - (2+3*j)", 0, (15,), lambda: mpc(0)),
    # A stored constant's copy is rounded though it sets no flag: a dyadic
    # literal near it cancels its digits.
    (R, "e - 2.718281828458202653564512729644775390625", 0, (15, 50),
     lambda: mp.e - mpf("2.718281828458202653564512729644775390625")),
    (R, "pi - 3.141592653589793115997963468544185161590576171875", 0, (15,),
     lambda: mp.pi - mpf("3.141592653589793115997963468544185161590576171875")),
    # coth of a number whose square leaves the exponent range: its value is
    # in range.
    (C, "coth(pow(10, -200000000))", 1, (15,), lambda: mpc(mpmath.coth(mpf(10) ** -200000000))),
    (C, "root(coth(pow(-0.00007543120502 + 0.00000000057508303018908167641*j, "
        "60000000 + 8586100*j)), 4)", 1, (15,), coth_of_huge_power_roots),
    # Values that differ only in their roundings count once toward the ten
    # a list shows.
    (C, "sum(n, 0, 5, sqrt(n) * sqrt(n))", 0, (15,), signed_sums),
    (C, "sum(n, -1, 2, root(n, 3))", 0, (15,), lambda: listed_by_the_table("sum", -1, 2)),
    # Roots of a value on an axis lie at quarter turns, whatever digits a
    # cut took; a value that saturated past the limit beside values on the
    # imaginary axis.
    (C, "root(e * 0.00000000000000000000056, 4)", 0, (15,),
     lambda: root_branches(mp.e * mpf("0.00000000000000000000056"), 4, 4)),
    (C, "root(lg(4), 4)", 0, (15, 50), lambda: root_branches(mpmath.log10(4), 4, 4)),
    (C, "arccot(pow(lg(0.00249792), 0.5))", 1, (15,),
     lambda: [mpc(0, s * mpmath.atanh(1 / mpmath.sqrt(-mpmath.log10(mpf("0.00249792")))))
              for s in (-1, 1)]),
    (C, "prod(n, 1, 2, root(n, 3))", 0, (15, 100), lambda: listed_by_the_table("prod", 1, 2)),
    (C, "coth(root(87247860000000000000000000, 4))", 0, (15,),
     lambda: [mpmath.coth(r) for r in root_branches(mpf(87247860000000000000000000), 4, 4)]),
    # A saturation beyond the check's reach (coth of 3.47e23 is 1 to every
    # digit it may take) beside one within it (tanh(arcosh(8.9e54)) is 1 -
    # 1.25e-110): the one within is taken, the one beyond kept.
    (R, "log(tanh(arcosh(8936016200000000000000000000000000000000000000000000000)), "
        "root(0.00000000000000007705, 3) + coth(347000000000000000000000))", 0, (15, 50),
     lambda: mpmath.log(mpmath.cbrt(mpf("0.00000000000000007705"))
                        + mpmath.coth(mpf(347000000000000000000000)))
     / mpmath.log(mpmath.tanh(mpmath.acosh(mpf(8936016200000000000000000000000000000000000000000000000))))),
    # A cut argument's logarithm of a 1 saturated beyond reach: 0 beside a
    # term of 5.8e46.
    (R, "(exp(0.00000000000000002892154433218) - 58420510347050600000000000000000000000000000000)"
        " - log(918202495.96238 * 1.797838341662796, coth(7838728467930869990))", 0, (15,),
     lambda: mpmath.exp(mpf("0.00000000000000002892154433218"))
     - mpf(58420510347050600000000000000000000000000000000)),
    # An argument exactly on a branch point: it lies there at every
    # precision up to the check's last round, past twice the 100 digits'.
    (R, "arccos(pi / pi)", 0, (15, 100), lambda: mpf(0)),
    (C, "arccos(pi / pi)", 1, (100,), lambda: mpc(0)),
    # Identities in degrees and grads: the functions of an angle there carry
    # more bits than the working ones, so their residues lie below where a
    # radian's would; they settle to 0 as those do.
    (R, "pow(sin(0.64), 2) + pow(cos(0.64), 2) - 1", 1, (15,), lambda: mpf(0)),
    (R, "sin(0.48) - 2*sin(0.24)*cos(0.24)", 1, (15, 50), lambda: mpf(0)),
    (R, "tan(0.00645) - sin(0.00645)/cos(0.00645)", 1, (15,), lambda: mpf(0)),
    (R, "sin(2*pi) - 2*sin(pi)*cos(pi)", 1, (15,), lambda: mpf(0)),
    (R, "pow(sin(0.64), 2) + pow(cos(0.64), 2) - 1", 2, (15,), lambda: mpf(0)),
    (R, "pow(0, cos(e))", 2, (15,), lambda: mpmath.power(0, mpmath.cos(mp.e * mp.pi / 200))),
    # A negative base to a converted angle that is no whole number.
    (R, "pow(-1, arctan(4))", 1, (15,), lambda: nonreal_power(-1, mpmath.atan(4) * 180 / mp.pi)),
    (R, "pow(-1, arctan(4))", 2, (15,), lambda: nonreal_power(-1, mpmath.atan(4) * 200 / mp.pi)),
    (R, "pow(-2, arctan(4))", 1, (15,), lambda: nonreal_power(-2, mpmath.atan(4) * 180 / mp.pi)),
    (R, "root(tan(pi) - cos(7), 5*pi)", 1, (15,),
     lambda: nonreal_power(mpmath.tan(degrees(mp.pi)) - mpmath.cos(degrees(7)), 1 / (5 * mp.pi))),
    (R, "4*sin(pow(arcminutes(cot(9)), e))", 0, (15,),
     lambda: nonreal_power(mpmath.cot(9) * mp.pi / 10800, mp.e)),
    # A power whose fraction needs every digit of its whole part: past the
    # digits the check took, no confirmed digit.
    (R, "frac(pow(cosh(sqrt(0.28500723747879637)), root(3, 5)/pow(8, -4)))", 0, (15, 50),
     lambda: mpmath.frac(mpmath.power(mpmath.cosh(mpmath.sqrt(mpf("0.28500723747879637"))),
                                      mpmath.root(3, 5) / mpf(8) ** -4))),
    # The same inside the bodies of loops: a term the grammar reads, and the
    # later terms of a body read once.
    (R, "sum(n, 1, 1, frac(pow(1.5, 1700)))", 0, (15, 50),
     lambda: mpmath.frac(mpf("1.5") ** 1700)),
    (R, "sum(n, 0, 1, frac(pow(1.5, 1700*n)))", 0, (15, 50),
     lambda: mpmath.frac(mpf("1.5") ** 1700)),
    (R, "sum(n, 1, 2, frac(pow(cosh(sqrt(0.28500723747879637)), n*root(3, 5)/pow(8, -4))))",
     0, (15, 50),
     lambda: mpmath.fsum(mpmath.frac(mpmath.power(
         mpmath.cosh(mpmath.sqrt(mpf("0.28500723747879637"))), n * mpmath.root(3, 5) / mpf(8) ** -4))
         for n in (1, 2))),
    (R, "prod(n, 1, 2, frac(pow(cosh(sqrt(0.28500723747879637)), root(3, 5)/pow(8, -4))))",
     0, (15,),
     lambda: mpmath.frac(mpmath.power(mpmath.cosh(mpmath.sqrt(mpf("0.28500723747879637"))),
                                      mpmath.root(3, 5) / mpf(8) ** -4)) ** 2),
    # tanh(940) lies within 2e-816 of 1: the logarithm's real part, and the
    # cosine's imaginary part after it, hold only that.
    (C, "cos(log(pi, tan(940*j)))", 0, (15,),
     lambda: mpmath.cos(mpmath.log(mpmath.tan(mpc(0, 940))) / mpmath.log(mp.pi))),
    # Values that exist: a power by 0 of a Complex logarithm whose base a cut
    # shortened, and exact zeros through functions of sinh(0), one beside a
    # saturation beyond reach, one through a converted angle.
    (C, "pow(log(2, 3*j), 0)", 0, (15,), lambda: mpc(1)),
    (R, "arctan(sinh(0)/cos(coth(6028128.0086)))", 0, (15,),
     lambda: mpmath.atan(mpmath.sinh(0) / mpmath.cos(mpmath.coth(mpf("6028128.0086"))))),
    (R, "arcsin(sqrt(pow(-sinh(0), arcseconds(8))))", 0, (15,),
     lambda: mpmath.asin(mpmath.sqrt(mpmath.power(-mpmath.sinh(0), 8 * mp.pi / 648000)))),
    # A function of 1 plus a term a sum took wholly below its rounding, whose
    # value lies past the check's reach: the 0 of the term's vanishing is no
    # value.
    (R, "ln(1 + pow(10, -20000))", 0, (15,), lambda: beyond_reach(mpmath.log1p(mpf(10) ** -20000))),
    (C, "ln(1 + pow(10, -20000))", 0, (15,), lambda: beyond_reach(mpmath.log1p(mpf(10) ** -20000))),
    (R, "sqrt(1 + pow(10, -20000)) - 1", 0, (15,),
     lambda: beyond_reach(mpf(10) ** -20000 / (mpmath.sqrt(1 + mpf(10) ** -20000) + 1))),
    (R, "sinh(pow(10, -8000))/pow(10, -8000) - 1", 0, (50,), lambda: beyond_reach(sinh_ratio(8000))),
    # A pole met by a value that saturated to it, beyond reach, is no pole;
    # one typed is.
    (C, "arcoth(coth(208421274.2735611 + 62.57057706745697726*j))", 0, (15,),
     lambda: saturated_coth(mpc("208421274.2735611", "62.57057706745697726"))),
    (C, "arccos(arcoth(coth((208421274.2735611 + 62.57057706745697726*j))))", 2, (15,),
     lambda: saturated_coth(mpc("208421274.2735611", "62.57057706745697726"))),
    (C, "arcoth(1)", 0, (15,), lambda: OUT_OF_RANGE),
    (R, "arcoth(1)", 0, (15,), lambda: OUT_OF_RANGE),
    # Past the engine's limit of 12,000 digits: no digit, never wrong ones.
    (R, "sin(pow(10, 19000))", 0, (15,), lambda: DIGITS_UNCONFIRMED),
    (R, "sin(pow(10, 9000))", 0, (15,), lambda: sine_of_huge(9000)),
    (R, "arcsin(root(760718600000000, pow(91510445.84983892, 11)))", 0, (15, 50),
     lambda: OUT_OF_RANGE),
    # A term a sum absorbed, or a function's value rounded onto 1, errs
    # alike at every precision that still absorbs it: a logarithm of it,
    # inverted, shows a real part of that error alone (0.5 for 5e39) until
    # the precision holds the term.
    (C, "1/ln(1 + pow(10, -40) + pow(10, -40)*j)", 0, (15,),
     lambda: 1 / mpmath.log(1 + mpf(10) ** -40 + mpc(0, 1) * mpf(10) ** -40)),
    (C, "1/ln((1 + pow(10, -40))*(1 + pow(10, -30)*j))", 0, (15,),
     lambda: 1 / mpmath.log((1 + mpf(10) ** -40) * (1 + mpc(0, 1) * mpf(10) ** -30))),
    (C, "1/ln(tanh(406.46861202 - 7.7389983702820328031*j))", 0, (15, 50),
     lambda: 1 / mpmath.log(mpmath.tanh(mpc("406.46861202", "-7.7389983702820328031")))),
    (C, "log(tanh(406.46861202 - 7.7389983702820328031*j), "
        "arcoth((0.000000000115400379549065 - 0.0007667019451101*j) * 0.000000000000000000625))",
     0, (15,),
     lambda: mpmath.log(mpmath.acoth(mpc("0.000000000115400379549065", "-0.0007667019451101")
                                     * mpf("0.000000000000000000625")))
     / mpmath.log(mpmath.tanh(mpc("406.46861202", "-7.7389983702820328031")))),
    # Off the real axis too, tanh within reach of 1 holds what a difference
    # from 1 shows only at the precision that resolves it.
    (C, "log(sin(log(154740000000000000000000000000000000000000000000000000, 200000000000000000)), "
        "tanh(775631920000000000000000000000000000000000000000000000) - "
        "tanh(361.77756 - 0.0000000012824813*j))", 0, (15, 50),
     lambda: mpmath.log(mpmath.tanh(mpf("775631920000000000000000000000000000000000000000000000"))
                        - mpmath.tanh(mpc("361.77756", "-0.0000000012824813")))
     / mpmath.log(mpmath.sin(mpmath.log(mpf("200000000000000000"))
                             / mpmath.log(mpf("154740000000000000000000000000000000000000000000000000"))))),
    # A branch point or pole met by a value that saturated to it beyond
    # reach, off the axis by less than a rounding: the value's distance from
    # it was lost with the saturation (root(arcoth(coth(z)), 3) showed the
    # cube root of z + 0.104 + 0.785j). Within reach it is resolved.
    (C, "arcosh(coth(-216004018.354483 + 0.000000000701544931392438496*j))", 0, (15,),
     lambda: DIGITS_UNCONFIRMED),
    (C, "root(arcoth(coth(-840000 - 8222.0225488*j)), 3)", 0, (15,), lambda: DIGITS_UNCONFIRMED),
    (C, "arcosh(coth(-2160.354483 + 0.000000000701544931392438496*j))", 0, (15,),
     lambda: [v * mpmath.acosh(mpmath.coth(mpc("-2160.354483", "0.000000000701544931392438496")))
              for v in (1, -1)]),
]


def row(kind, text, angle, precision, f):
    mp.dps = DPS
    value = f()
    if isinstance(value, int):
        return '    {%s, u"%s", %d, %d, nullptr, %d},' % (kind, text, angle, precision, value)
    if isinstance(value, str):
        expected = value
    elif kind == C:
        values = value if isinstance(value, list) else [value]
        expected = ";".join("%s %s" % (text_of(v.real, precision + 20),
                                       text_of(v.imag, precision + 20)) for v in values)
    else:
        if value != 0 and abs(value) < mpf(10) ** (-DPS + 400):
            raise ValueError("the reference lost the value of " + text)
        expected = text_of(value, precision + 20)
    return '    {%s, u"%s", %d, %d, "%s", 0},' % (kind, text, angle, precision, expected)


def main():
    rows = [row(kind, text, angle, precision, f)
            for kind, text, angle, precisions, f in CASES for precision in precisions]
    write_cases(os.path.join("tests", "engine", "DigitsEdgesExpected.inc"),
                "tools/gen_digits_edges_expected.py", "static const EdgeCase kEdgeCases[]", rows)


if __name__ == "__main__":
    main()
