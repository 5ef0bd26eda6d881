"""The loop cases of the differential digits table (gen_digits_table.py
tsv-loops): seeded integrals, sums and products of small bodies, each with
mpmath's digits at 15, 50 and 100 significant digits, in radians. Their
bodies run through the engine's compact loop bodies and the integral's rule,
which the Real table's texts never reach. Three shapes:

- integral: int(t, a, b, body) over a short interval inside the body's
  domain (exp(-t*t), sin(t)*t, 1/(1+t*t), sqrt(t+c), pow(t+c, 2.5), ...);
- sum: sum(n, 1, N, body) for N up to 300 (1/(n*n), sin(n)/n, ln(n)/n, ...);
- product: prod(n, 1, N, body) likewise (1+1/(n*n), (n+c)/n, ...).

A reference is taken at two working precisions; a row where they disagree
is left out."""

import random

import mpmath
from mpmath import mp, mpf

from mpref import digits

PRECISIONS = (15, 50, 100)
WORKING = (140, 170)
CONSTANTS = ("0.5", "1", "2", "3.25", "0.125", "7")
FACTORS = ("2", "3", "0.5", "1.5", "5")
ENDS = ("0", "1", "0.5", "-1", "2", "0.25", "3", "1.5", "4", "0.75")

# Each body: its text with {c} and {k} for a constant and a factor, and its
# value at a point given both.
INTEGRANDS = (
    ("exp(-t*t)", lambda t, c, k: mpmath.exp(-t * t)),
    ("sin(t)*t", lambda t, c, k: mpmath.sin(t) * t),
    ("cos({k}*t)", lambda t, c, k: mpmath.cos(k * t)),
    ("1/(1+t*t)", lambda t, c, k: 1 / (1 + t * t)),
    ("sqrt(t+{c})", lambda t, c, k: mpmath.sqrt(t + c)),
    ("ln(t+{c})", lambda t, c, k: mpmath.ln(t + c)),
    ("exp(t)*cos(t)", lambda t, c, k: mpmath.exp(t) * mpmath.cos(t)),
    ("t*t*t-2*t", lambda t, c, k: t**3 - 2 * t),
    ("pow(t+{c}, 2.5)", lambda t, c, k: (t + c) ** mpf(2.5)),
    ("sinh(t)/(1+t*t)", lambda t, c, k: mpmath.sinh(t) / (1 + t * t)),
    ("arctan(t)", lambda t, c, k: mpmath.atan(t)),
    ("exp(-t)*sin({k}*t)", lambda t, c, k: mpmath.exp(-t) * mpmath.sin(k * t)),
    ("1/(t+{c})", lambda t, c, k: 1 / (t + c)),
    ("cos(t)*cos(t)", lambda t, c, k: mpmath.cos(t) ** 2),
)
TERMS = (
    ("1/(n*n)", lambda n, c, k: 1 / (n * n)),
    ("1/n", lambda n, c, k: 1 / n),
    ("sin(n)/n", lambda n, c, k: mpmath.sin(n) / n),
    ("sqrt(n)", lambda n, c, k: mpmath.sqrt(n)),
    ("exp(-n/10)", lambda n, c, k: mpmath.exp(-n / 10)),
    ("1/(n*n+{c})", lambda n, c, k: 1 / (n * n + c)),
    ("ln(n)/n", lambda n, c, k: mpmath.ln(n) / n),
    ("cos({k}*n)", lambda n, c, k: mpmath.cos(k * n)),
    ("n*n-{c}*n", lambda n, c, k: n * n - c * n),
)
FACTORS_OF_PRODUCTS = (
    ("1+1/(n*n)", lambda n, c, k: 1 + 1 / (n * n)),
    ("1+{c}/n", lambda n, c, k: 1 + c / n),
    ("1-1/(n+{c})", lambda n, c, k: 1 - 1 / (n + c)),
    ("exp(1/(n*n))", lambda n, c, k: mpmath.exp(1 / (n * n))),
    ("(n+{c})/n", lambda n, c, k: (n + c) / n),
)


def integral(rng):
    body, f = rng.choice(INTEGRANDS)
    c, k = rng.choice(CONSTANTS), rng.choice(FACTORS)
    a, b = sorted(rng.sample(ENDS, 2), key=mpf)
    # Bodies of t + c stay right of their pole or branch point.
    if "t+" in body and mpf(a) < 0:
        a = "0"
    if mpf(a) >= mpf(b):
        return None
    text = "int(t, %s, %s, %s)" % (a, b, body.replace("{c}", c).replace("{k}", k))

    def value():
        cv, kv = mpf(c), mpf(k)
        return mpmath.quad(lambda t: f(t, cv, kv), [mpf(a), (mpf(a) + mpf(b)) / 2, mpf(b)])

    return text, "integral", value


def loop(rng, product):
    body, f = rng.choice(FACTORS_OF_PRODUCTS if product else TERMS)
    c, k = rng.choice(CONSTANTS), rng.choice(FACTORS)
    count = rng.randint(1, 300)
    text = "%s(n, 1, %d, %s)" % ("prod" if product else "sum", count,
                                 body.replace("{c}", c).replace("{k}", k))

    def value():
        cv, kv = mpf(c), mpf(k)
        acc = mpf(1) if product else mpf(0)
        for n in range(1, count + 1):
            term = f(mpf(n), cv, kv)
            acc = acc * term if product else acc + term
        return acc

    return text, "product" if product else "sum", value


def case(seed, i):
    """(text, shape, rows) of the i-th case, or None where it has no row."""
    rng = random.Random("%s-loops-%d" % (seed, i))
    draw = rng.random()
    made = integral(rng) if draw < 0.5 else loop(rng, draw >= 0.8)
    if made is None:
        return None
    text, shape, value = made
    references = []
    for dps in WORKING:
        mp.dps = dps
        try:
            v = value()
        except (ValueError, ZeroDivisionError):
            return None
        if isinstance(v, mpmath.mpc) or not mpmath.isfinite(v) or v == 0:
            return None
        references.append(v)
    rows = []
    for p in PRECISIONS:
        first, second = (digits(v, p) for v in references)
        if first == second:
            sign, d, e = first
            rows.append((p, "value", sign + d, e))
    return text, shape, rows


def write_tsv(path, count, seed, jobs):
    import multiprocessing

    with multiprocessing.Pool(jobs) as pool:
        cases = pool.starmap(case, [(seed, i) for i in range(count)], chunksize=16)
    seen = set()
    with open(path, "w") as out:
        out.write("# text\tdigits\tkind\tsign and digits\texponent (value = 0.digits * 10^exponent)"
                  "\tshape\n")
        for made in cases:
            if made is None or made[0] in seen:
                continue
            text, shape, rows = made
            seen.add(text)
            for p, kind, d, e in rows:
                out.write("%s\t%d\t%s\t%s\t%d\t%s\n" % (text, p, kind, d, e, shape))
