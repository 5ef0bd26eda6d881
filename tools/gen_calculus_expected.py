#!/usr/bin/python3
"""Writes tests/engine/EngineCalculusExpected.inc: the values of sums,
products, integrals and derivatives as the engine reads them, computed with
mpmath, so that the engine tests do not take them from our own code. The
derivatives are taken at x = 1 and y = 0.7; a = 2 and f[z] = z*z+1 (the
test defines them all). Run once
from the repository root; the output is committed."""

import os

os.environ["MPMATH_NOGMPY"] = "1"
import mpmath  # noqa: E402
from mpmath import mpf  # noqa: E402

from mpref import function_case, write_cases  # noqa: E402


def product_1_plus_inverse_square(n):
    p = mpf(1)
    for k in range(1, n + 1):
        p *= 1 + mpf(1) / (k * k)
    return p


# (engine text, precisions, mpmath value as a function of nothing)
CASES = [
    ("sum(n, 1, 100000, 1/(n*n))", (15, 50),
     lambda: mpmath.zeta(2) - mpmath.zeta(2, 100001)),
    ("prod(n, 1, 10000, 1+1/(n*n))", (15, 50), lambda: product_1_plus_inverse_square(10000)),
    ("sum(k, 1, 30, pow(-1, k)/k)", (15,),
     lambda: mpmath.fsum((-1) ** k / mpf(k) for k in range(1, 31))),
    ("int(t, 0, 1, exp(-t*t))", (15, 50, 100),
     lambda: mpmath.sqrt(mpmath.pi) / 2 * mpmath.erf(1)),
    ("int(t, 1, 0, exp(-t*t))", (15,), lambda: -mpmath.sqrt(mpmath.pi) / 2 * mpmath.erf(1)),
    ("int(t, 0, pi, sin(t))", (15, 50), lambda: mpf(2)),
    ("int(t, 0, 1000, t)", (15,), lambda: mpf(500000)),
    ("int(t, 0, 2, sqrt(t))", (15,), lambda: mpf(2) / 3 * mpmath.sqrt(2) * 2),
    ("int(t, 1, 3, 1/t) + 1", (15,), lambda: mpmath.log(3) + 1),
    # Integrands the compact form does not take (a user function, a user
    # variable, products written without a sign), read at every node.
    ("int(t, 0, 2, f[t]*exp(-t))", (15, 50, 100), lambda: 3 - 11 * mpmath.exp(-2)),
    ("int(t, 0, 1, a*exp(-t*t))", (15, 50, 100), lambda: mpmath.sqrt(mpmath.pi) * mpmath.erf(1)),
    ("int(t, 0, 1, 2 t + 2(1/(t+1)))", (15, 50, 100), lambda: 1 + 2 * mpmath.log(2)),
    ("diff(x, pow(sin(x), 2))", (15, 50), lambda: mpmath.sin(2)),
    ("diff(x, exp(3*x))", (15, 50), lambda: 3 * mpmath.exp(3)),
    ("diff(x, x*x*x)", (15,), lambda: mpf(3)),
    ("diff(x, f[x]*sin(x))", (15, 50, 100), lambda: 2 * mpmath.sin(1) + 2 * mpmath.cos(1)),
    # A derivative inside another of the same variable is taken at the outer
    # one's points.
    ("diff(y, diff(y, sin(y)))", (15, 50), lambda: -mpmath.sin(mpf(7) / 10)),
    ("diff(x, diff(x, sin(x)))", (15, 50), lambda: -mpmath.sin(1)),
    ("diff(x, diff(x, exp(3*x)))", (15, 50), lambda: 9 * mpmath.exp(3)),
    ("diff(x, diff(x, x*x*x))", (15, 50), lambda: mpf(6)),
    ("diff(y, diff(y, diff(y, sin(y))))", (15, 50), lambda: -mpmath.cos(mpf(7) / 10)),
    # The outer body reads its own point again after the inner derivative.
    ("diff(x, diff(x, x*x)*x + x)", (15,), lambda: mpf(5)),
    # Inside a product over x the derivative is taken at the loop's value:
    # 2 * 4 * 6.
    ("prod(x, 1, 3, diff(x, x*x))", (15,), lambda: mpf(48)),
]


def main():
    rows = [function_case(text, 0, precision, f)
            for text, precisions, f in CASES for precision in precisions]
    write_cases(os.path.join("tests", "engine", "EngineCalculusExpected.inc"),
                "tools/gen_calculus_expected.py", "static const FunctionCase kCalculusCases[]",
                rows)


if __name__ == "__main__":
    main()
