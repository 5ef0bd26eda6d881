#!/usr/bin/python3
"""Writes tests/engine/EngineFunctionsExpected.inc: the values of Real
expressions with built-in functions at 15, 50 and 100 significant digits,
computed with mpmath, so that the engine tests do not take them from MPFR.
Run once from the repository root; the output is committed."""

import os

os.environ["MPMATH_NOGMPY"] = "1"
import mpmath  # noqa: E402
from mpmath import mpf  # noqa: E402

from mpref import function_case, write_cases  # noqa: E402

PRECISIONS = (15, 50, 100)

# (engine text, angle measure, mpmath value as a function of nothing)
CASES = [
    ("sin(0.7)", 0, lambda: mpmath.sin(mpf("0.7"))),
    ("cos(1.3)", 0, lambda: mpmath.cos(mpf("1.3"))),
    ("tan(2.1)", 0, lambda: mpmath.tan(mpf("2.1"))),
    ("cot(0.4)", 0, lambda: mpmath.cot(mpf("0.4"))),
    ("sec(1.1)", 0, lambda: mpmath.sec(mpf("1.1"))),
    ("csc(0.6)", 0, lambda: mpmath.csc(mpf("0.6"))),
    ("cos(40)", 1, lambda: mpmath.cos(mpf(40) * mpmath.pi / 180)),
    ("tan(50)", 2, lambda: mpmath.tan(mpf(50) * mpmath.pi / 200)),
    ("exp(1.7)", 0, lambda: mpmath.exp(mpf("1.7"))),
    ("exp(-23.5)", 0, lambda: mpmath.exp(mpf("-23.5"))),
    ("ln(3.3)", 0, lambda: mpmath.log(mpf("3.3"))),
    ("lg(7)", 0, lambda: mpmath.log10(7)),
    ("log(2, 10)", 0, lambda: mpmath.log(10, 2)),
    ("log[3, 0.5]", 0, lambda: mpmath.log(mpf("0.5"), 3)),
    ("pow(2.5, 1.5)", 0, lambda: mpmath.power(mpf("2.5"), mpf("1.5"))),
    ("pow(7, -3)", 0, lambda: mpmath.power(7, -3)),
    ("sqrt(2)", 0, lambda: mpmath.sqrt(2)),
    ("sqrt(0.03)", 0, lambda: mpmath.sqrt(mpf("0.03"))),
    ("root(5, 3)", 0, lambda: mpmath.root(5, 3)),
    ("root(1000.5, 7)", 0, lambda: mpmath.root(mpf("1000.5"), 7)),
    ("arcsin(0.3)", 0, lambda: mpmath.asin(mpf("0.3"))),
    ("arccos(0.3)", 0, lambda: mpmath.acos(mpf("0.3"))),
    ("arctan(4.5)", 0, lambda: mpmath.atan(mpf("4.5"))),
    ("arccot(4.5)", 0, lambda: mpmath.acot(mpf("4.5"))),
    ("arcsec(2.5)", 0, lambda: mpmath.asec(mpf("2.5"))),
    ("arccsc(2.5)", 0, lambda: mpmath.acsc(mpf("2.5"))),
    ("arcsin(0.3)", 1, lambda: mpmath.asin(mpf("0.3")) * 180 / mpmath.pi),
    ("sinh(0.9)", 0, lambda: mpmath.sinh(mpf("0.9"))),
    ("cosh(0.9)", 0, lambda: mpmath.cosh(mpf("0.9"))),
    ("tanh(0.9)", 0, lambda: mpmath.tanh(mpf("0.9"))),
    ("coth(0.9)", 0, lambda: mpmath.coth(mpf("0.9"))),
    ("sech(0.9)", 0, lambda: mpmath.sech(mpf("0.9"))),
    ("csch(0.9)", 0, lambda: mpmath.csch(mpf("0.9"))),
    ("arsinh(1.5)", 0, lambda: mpmath.asinh(mpf("1.5"))),
    ("arcosh(1.5)", 0, lambda: mpmath.acosh(mpf("1.5"))),
    ("artanh(0.4)", 0, lambda: mpmath.atanh(mpf("0.4"))),
    ("arcoth(2.5)", 0, lambda: mpmath.acoth(mpf("2.5"))),
    ("arsech(0.4)", 0, lambda: mpmath.asech(mpf("0.4"))),
    ("arcsch(1.5)", 0, lambda: mpmath.acsch(mpf("1.5"))),
    # The grammar around the calls: precedence, signs, implicit products.
    ("sin(1) + cos(1)*exp(2)/3", 0,
     lambda: mpmath.sin(1) + mpmath.cos(1) * mpmath.exp(2) / 3),
    ("-sqrt[3]*pi + e", 0, lambda: -mpmath.sqrt(3) * mpmath.pi + mpmath.e),
    ("2 pi ln(10)", 0, lambda: 2 * mpmath.pi * mpmath.log(10)),
]


def main():
    rows = [function_case(text, angle, precision, f)
            for text, angle, f in CASES for precision in PRECISIONS]
    write_cases(os.path.join("tests", "engine", "EngineFunctionsExpected.inc"),
                "tools/gen_engine_expected.py", "static const FunctionCase kFunctionCases[]", rows)


if __name__ == "__main__":
    main()
