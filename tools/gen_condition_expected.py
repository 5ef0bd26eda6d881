#!/usr/bin/python3
"""Writes tests/numbers/ConditionExpected.inc: for each kind of Condition, a
Real function's arguments (near its singular points among them) with the
function's value and its true condition |x f'(x) / f(x)| from mpmath, which
the bound must not fall below; two-argument kinds with the larger of their
arguments' conditions.

Run once from the repository root; the output is committed."""

import os
import sys

os.environ["MPMATH_NOGMPY"] = "1"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mpmath  # noqa: E402
from mpmath import mp, mpf  # noqa: E402

from mpref import write_cases  # noqa: E402

DPS = 80

# (Condition, the function, its derivative, arguments)
NEAR_ONE = ["0.999999", "0.9", "0.5", "-0.7", "0.001", "-0.999"]
ABOVE_ONE = ["1.000001", "1.1", "2", "-3", "1000", "-1.0001"]
EVERYWHERE = ["0.001", "-0.5", "1", "2.5", "-7", "30", "1e-20", "700"]
ANGLES = ["1", "-2", "3.1415", "1.5707", "4.712", "100", "1e-10", "-0.3"]
UNARY = [
    ("ArgumentOverValue", mp.sin, mp.cos, ANGLES),
    ("ArgumentOverValue", mp.cos, lambda x: -mp.sin(x), ANGLES),
    ("TanCot", mp.tan, lambda x: mp.sec(x) ** 2, ANGLES),
    ("TanCot", mp.cot, lambda x: -mp.csc(x) ** 2, ANGLES),
    ("SecCsc", mp.sec, lambda x: mp.sec(x) * mp.tan(x), ANGLES),
    ("SecCsc", mp.csc, lambda x: -mp.csc(x) * mp.cot(x), ANGLES),
    ("ArcSinCos", mp.asin, lambda x: 1 / mp.sqrt(1 - x * x), NEAR_ONE),
    ("ArcSinCos", mp.acos, lambda x: -1 / mp.sqrt(1 - x * x), NEAR_ONE),
    ("AtMostOne", mp.atan, lambda x: 1 / (1 + x * x), EVERYWHERE),
    ("ArcCot", mp.acot, lambda x: -1 / (1 + x * x), EVERYWHERE),
    ("ArcSecCsc", mp.asec, lambda x: 1 / (abs(x) * mp.sqrt(x * x - 1)), ABOVE_ONE),
    ("ArcSecCsc", mp.acsc, lambda x: -1 / (abs(x) * mp.sqrt(x * x - 1)), ABOVE_ONE),
    ("ArgumentPlusOne", mp.sinh, mp.cosh, EVERYWHERE),
    ("Argument", mp.cosh, mp.sinh, EVERYWHERE),
    ("AtMostOne", mp.tanh, lambda x: mp.sech(x) ** 2, EVERYWHERE),
    ("AtMostOne", mp.coth, lambda x: -mp.csch(x) ** 2, EVERYWHERE),
    ("Argument", mp.sech, lambda x: -mp.sech(x) * mp.tanh(x), EVERYWHERE),
    ("ArgumentPlusOne", mp.csch, lambda x: -mp.csch(x) * mp.coth(x), EVERYWHERE),
    ("AtMostOne", mp.asinh, lambda x: 1 / mp.sqrt(x * x + 1), EVERYWHERE),
    ("ArCosh", mp.acosh, lambda x: 1 / mp.sqrt(x * x - 1),
     ["1.000001", "1.1", "2", "1000"]),
    ("ArTanhCoth", mp.atanh, lambda x: 1 / (1 - x * x), NEAR_ONE),
    ("ArTanhCoth", mp.acoth, lambda x: 1 / (1 - x * x), ABOVE_ONE),
    ("ArSech", mp.asech, lambda x: -1 / (x * mp.sqrt(1 - x * x)),
     ["0.999999", "0.9", "0.5", "0.001"]),
    ("ArCsch", mp.acsch, lambda x: -1 / (abs(x) * mp.sqrt(1 + x * x)), EVERYWHERE),
    ("Argument", mp.exp, mp.exp, EVERYWHERE),
    ("Logarithm", mp.log, lambda x: 1 / x, ["1.000001", "0.5", "2", "1e-30", "1e30"]),
    ("Logarithm", mp.log10, lambda x: 1 / (x * mp.log(10)), ["1.000001", "0.5", "1e30"]),
    ("Half", mp.sqrt, lambda x: 1 / (2 * mp.sqrt(x)), ["2", "1e-30", "7e40"]),
    ("AtMostOne", abs, lambda x: mp.sign(x), ["-3.5", "2e-9"]),
]
# (Condition, a, b, b exact, the larger condition)
POWERS = [("1.5", "2.5"), ("0.001", "7.25"), ("1.000001", "300.5"), ("50", "0.01"),
          ("-2", "3")]
LOGS = [("2", "10"), ("1.0001", "3"), ("7", "1.5"), ("0.1", "1e20")]


def text(x):
    return mpmath.nstr(x, 60, strip_zeros=False, min_fixed=-10**6, max_fixed=10**6) \
        if abs(x) < 1e6 and (x == 0 or abs(x) > 1e-6) else mpmath.nstr(x, 60, strip_zeros=False)


def rows():
    mp.dps = DPS
    for kind, f, df, arguments in UNARY:
        for a in arguments:
            x = mpf(a)
            fx = f(x)
            kappa = abs(x * df(x) / fx)
            yield '    {Condition::%s, "%s", "%s", nullptr, false, "%s"},' % (
                kind, text(x), text(fx), mpmath.nstr(kappa, 20))
    for a, b in POWERS:
        x, y = mpf(a), mpf(b)
        exact = x < 0
        kappa = abs(y) if exact else max(abs(y), abs(y * mp.log(x)))
        yield '    {Condition::Power, "%s", nullptr, "%s", %s, "%s"},' % (
            a, b, "true" if exact else "false", mpmath.nstr(kappa, 20))
        if x > 0:
            kappa = max(1 / abs(y), abs(mp.log(x) / y))
            yield '    {Condition::RootIndex, "%s", nullptr, "%s", false, "%s"},' % (
                a, b, mpmath.nstr(kappa, 20))
    for a, b in LOGS:
        x, y = mpf(a), mpf(b)
        kappa = max(1 / abs(mp.log(x)), 1 / abs(mp.log(y)))
        yield '    {Condition::LogBase, "%s", nullptr, "%s", false, "%s"},' % (
            a, b, mpmath.nstr(kappa, 20))


def main():
    write_cases(os.path.join("tests", "numbers", "ConditionExpected.inc"),
                "tools/gen_condition_expected.py", "static const ConditionCase kConditionCases[]",
                list(rows()))


if __name__ == "__main__":
    main()
