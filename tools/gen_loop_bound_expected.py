#!/usr/bin/python3
"""Writes tests/engine/LoopBoundExpected.inc: Real sums and products between
whole limits, whose first evaluation's error bound the loop counts itself,
with mpmath's value as a decimal text of the precision plus 20 digits; and
whether the first evaluation must vouch for its digits (1), must not (2: a
cancellation far past the guard digits, limits that are not whole), or may
do either (0).

Run once from the repository root; the output is committed."""

import os
import sys

os.environ["MPMATH_NOGMPY"] = "1"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mpmath  # noqa: E402
from mpmath import mp, mpf  # noqa: E402

from mpref import write_cases  # noqa: E402

DPS = 160


def total(f, lower, upper):
    return mp.fsum(f(mpf(n)) for n in range(lower, upper + 1))


def product(f, lower, upper):
    p = mpf(1)
    for n in range(lower, upper + 1):
        p *= f(mpf(n))
    return p


# (engine text, value, evaluations)
CASES = [
    # Terms of one sign: the loop's bound vouches at once.
    ("sum(n, 1, 1000, 1/(n*n))", lambda: total(lambda n: 1 / (n * n), 1, 1000), 1),
    ("sum(n, 1, 100000, 1/(n*n))", lambda: total(lambda n: 1 / (n * n), 1, 100000), 1),
    ("prod(n, 1, 1000, 1+1/(n*n))", lambda: product(lambda n: 1 + 1 / (n * n), 1, 1000), 1),
    ("prod(n, 1, 10000, 1+1/(n*n))", lambda: product(lambda n: 1 + 1 / (n * n), 1, 10000), 1),
    ("sum(n, 1, 2000, n*n*n)", lambda: total(lambda n: n ** 3, 1, 2000), 1),
    # Rounded literals in the body, a difference of like signs inside it.
    ("sum(n, 1, 500, 0.1/n + 0.3)", lambda: total(lambda n: mpf("0.1") / n + mpf("0.3"), 1, 500), 0),
    ("sum(n, 1, 1000, 1/n - 1/(n+1))", lambda: total(lambda n: 1 / n - 1 / (n + 1), 1, 1000), 0),
    # Products near 0: their terms' relative errors add, whatever their size.
    ("prod(n, 1, 1000, n/(n+1))", lambda: product(lambda n: n / (n + 1), 1, 1000), 1),
    ("prod(n, 2, 700, 1 - 1/(n*n))", lambda: product(lambda n: 1 - 1 / (n * n), 2, 700), 0),
    ("prod(n, 1, 300, 1/(1000*n))", lambda: product(lambda n: 1 / (1000 * n), 1, 300), 1),
    ("prod(n, 1, 400, (n - 0.999)/n)", lambda: product(lambda n: (n - mpf("0.999")) / n, 1, 400), 0),
    # Terms of both signs: alternating halves of the harmonic series, and
    # huge terms whose sum cancels to the small one beside them.
    ("sum(n, 1, 1000, 1/(2*n-1) - 1/(2*n))",
     lambda: total(lambda n: 1 / (2 * n - 1) - 1 / (2 * n), 1, 1000), 0),
    ("sum(n, 1, 999, (500-n)/3 + 1/(n*n))",
     lambda: total(lambda n: (500 - n) / 3 + 1 / (n * n), 1, 999), 0),
    ("sum(n, 1, 1000, (n - 500.5)*1000000 + 1/n)",
     lambda: total(lambda n: (n - mpf("500.5")) * 1000000 + 1 / n, 1, 1000), 2),
    ("sum(n, 1, 1000, (n - 500.5)/7 + 0.000001/n)",
     lambda: total(lambda n: (n - mpf("500.5")) / 7 + mpf("0.000001") / n, 1, 1000), 2),
    # A value that cancels after the loop, and limits that are not whole.
    ("sum(n, 1, 1000, 1/(n*n)) - 1.6439",
     lambda: total(lambda n: 1 / (n * n), 1, 1000) - mpf("1.6439"), 0),
    ("sum(n, 0.5, 300.5, 1/(n*n))", lambda: total(lambda n: 1 / ((n - mpf("0.5")) ** 2), 1, 301), 2),
    ("sum(k, 1, 30, prod(n, 1, k, 1+1/(n*k)))",
     lambda: total(lambda k: product(lambda n: 1 + 1 / (n * k), 1, int(k)), 1, 30), 0),
]


def main():
    rows = []
    for text, f, evaluations in CASES:
        mp.dps = DPS
        value = f()
        for precision in (15, 50, 100):
            expected = mpmath.nstr(value, precision + 20, strip_zeros=False, min_fixed=1,
                                   max_fixed=0)
            rows.append('    {u"%s", %d, "%s", %d},' % (text, precision, expected, evaluations))
    write_cases(os.path.join("tests", "engine", "LoopBoundExpected.inc"),
                "tools/gen_loop_bound_expected.py", "static const BoundCase kLoopBoundCases[]",
                rows)


if __name__ == "__main__":
    main()
