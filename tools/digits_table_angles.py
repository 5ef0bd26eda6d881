"""The angle-measure cases of the differential digits table (gen_digits_table.py
tsv-angles): the same seeded texts in radians, degrees and grads, as Real and
as Complex expressions, each with mpmath's correctly rounded digits at 15, 50
and 100 digits. Three shapes, each named with its measure:

- identity: sin^2 + cos^2 - 1, sin 2a - 2 sin a cos a, tan a - sin a / cos a
  and a function of its own inverse less the argument, exactly 0;
- inverse: an inverse circular function, read in the measure, alone, scaled,
  or inside a circular function again;
- negative-power: a negative base to an inverse circular function of a value
  whose angle is a whole number of degrees or grads (30, 45, 60, 90, 180) or
  of any value, which has a Real value only at a whole exponent.

The Real rows carry the measure as a seventh field; the Complex rows are the
Complex table's (digits_table_complex.py)."""

import random
from decimal import Decimal
from fractions import Fraction

import mpmath
from mpmath import mpf

import digits_table_complex as cx
import digits_table_real as real
from mpref import unit

MEASURES = {0: "radians", 1: "degrees", 2: "grads"}
# Arguments of the inverse functions whose angle is a rational part of a
# turn: value -> the part of a turn.
ARCSIN_TURNS = {"0": Fraction(0), "0.5": Fraction(1, 12), "-0.5": Fraction(-1, 12),
                "1": Fraction(1, 4), "-1": Fraction(-1, 4)}
ARCTAN_TURNS = {"0": Fraction(0), "1": Fraction(1, 8), "-1": Fraction(-1, 8)}


def angle_literal(rng):
    """A literal of one to three digits from 10^-6 to 999."""
    digits = rng.randint(1, 3)
    mantissa = rng.randint(10 ** (digits - 1), 10**digits - 1)
    exponent = rng.randint(-6, 2)
    return real.plain(Decimal(mantissa).scaleb(exponent - digits + 1))


def unit_literal(rng):
    """A literal inside (-1, 1)."""
    text = real.plain(Decimal(rng.randint(1, 999)).scaleb(-3))
    return "-" + text if rng.random() < 0.3 else text


def real_functions(m):
    # The unit at the working precision of each evaluation.
    def circular(fn):
        return lambda x: fn(x * unit(m))

    def tan(x):
        real.in_domain(mpmath.cos(x * unit(m)) != 0)
        return mpmath.tan(x * unit(m))

    def arcsin(y):
        real.in_domain(abs(y) <= 1)
        return mpmath.asin(y) / unit(m)

    def arccos(y):
        real.in_domain(abs(y) <= 1)
        return mpmath.acos(y) / unit(m)

    return {"sin": circular(mpmath.sin), "cos": circular(mpmath.cos), "tan": tan,
            "arcsin": arcsin, "arccos": arccos, "arctan": lambda x: mpmath.atan(x) / unit(m),
            "arccot": lambda x: (real.in_domain(x != 0), mpmath.acot(x) / unit(m))[1]}


class Texts:
    """Builds one expression as Real nodes (digits_table_real) and Complex ones
    (digits_table_complex) side by side."""

    def __init__(self, m):
        self.m = m
        self.fn = real_functions(m)

    def lit(self, text):
        return real.lit(text), cx.lit(text)

    def call(self, name, x):
        r, c = x
        fn = self.fn[name]
        return (real.Node("%s(%s)" % (name, r.text), lambda: real.checked(fn(r.value())),
                          atom=True),
                cx.call(name, c, self.m))

    def binary(self, op, a, b):
        return real.binary(op, a[0], b[0]), cx.binary(op, a[1], b[1])

    def pow(self, a, b):
        return real.pow_node(a[0], b[0]), cx.pow_node(a[1], b[1])


def identity(rng, t):
    a_text = angle_literal(rng)
    # No quarter turn, where tan has a pole.
    while t.m != 0 and Fraction(Decimal(a_text)) % Fraction(cx.MEASURE_TURN[t.m], 4) == 0:
        a_text = angle_literal(rng)
    a = t.lit(a_text)
    y = t.lit(unit_literal(rng))
    x = t.lit(real.literal_text(rng, -6, 6))
    two = t.lit("2")
    shapes = [
        lambda: t.binary("-", t.binary("+", t.pow(t.call("sin", a), two),
                                       t.pow(t.call("cos", a), two)), t.lit("1")),
        lambda: t.binary("-", t.call("sin", t.lit(real.plain(2 * Decimal(a_text)))),
                         t.binary("*", t.binary("*", two, t.call("sin", a)), t.call("cos", a))),
        lambda: t.binary("-", t.call("tan", a), t.binary("/", t.call("sin", a), t.call("cos", a))),
        lambda: t.binary("-", t.call("sin", t.call("arcsin", y)), y),
        lambda: t.binary("-", t.call("cos", t.call("arccos", y)), y),
        lambda: t.binary("-", t.call("tan", t.call("arctan", x)), x),
    ]
    r, c = rng.choice(shapes)()
    r.zero = True
    c.identity = True
    return r, c, mpf(1)


def inverse(rng, t):
    y = t.lit(unit_literal(rng))
    x = t.lit(real.literal_text(rng, -6, 6))
    a = t.lit(angle_literal(rng))
    shapes = [
        lambda: t.call(rng.choice(["arcsin", "arccos"]), y),
        lambda: t.call(rng.choice(["arctan", "arccot"]), x),
        lambda: t.binary("*", t.lit(str(rng.randint(2, 9))), t.call("arctan", x)),
        lambda: t.call("arcsin", t.call("sin", a)),
        lambda: t.call("sin", t.call("arctan", x)),
        lambda: t.call("cos", t.call("arcsin", y)),
    ]
    r, c = rng.choice(shapes)()
    return r, c, None


def negative_power(rng, t):
    """(-b)^f(y): exact where f(y) is a rational part of a turn."""
    base = rng.choice(["1", "2", "3", "0.5"])
    name = rng.choice(["arcsin", "arccos", "arctan"])
    table = ARCTAN_TURNS if name == "arctan" else ARCSIN_TURNS
    if rng.random() < 0.8:
        y_text = rng.choice(sorted(table))
    else:
        y_text = unit_literal(rng)
    y = t.lit(y_text)
    r, c = t.pow(t.lit("-" + base), t.call(name, y))
    if y_text in table and t.m != 0:
        turns = table[y_text] if name != "arccos" else Fraction(1, 4) - table[y_text]
        k = turns * cx.MEASURE_TURN[t.m]
        b = -Fraction(Decimal(base))
        # The Complex value keeps its mirror: arcsin and arccos list two
        # angles, and each power its own.
        if k.denominator == 1:
            value = b ** int(k)
            r.f = lambda: mpf(value.numerator) / value.denominator
        else:
            r.f = lambda: real.checked(real.power(mpf(b.numerator) / b.denominator,
                                                  mpf(k.numerator) / k.denominator))
    return r, c, None


SHAPES = [("identity", identity), ("inverse", inverse), ("negative-power", negative_power)]


def case(seed, index):
    rng = random.Random("%s-a%d" % (seed, index))
    m = index % 3
    shape, make = SHAPES[(index // 3) % len(SHAPES)]
    name = "%s %s" % (shape, MEASURES[m])
    while True:
        r, c, zero_scale = make(rng, Texts(m))
        try:
            real_rows = real.reference(r, zero_scale)
            complex_rows = cx.reference(c)
        except real.Drop:
            continue
        return r.text, m, name, real_rows, complex_rows


def write_tsv(real_path, complex_path, count, seed, jobs):
    import multiprocessing

    with multiprocessing.Pool(jobs) as pool:
        cases = pool.starmap(case, [(seed, i) for i in range(count)], chunksize=16)
    with open(real_path, "w") as out:
        out.write("# text\tdigits\tkind\tsign and digits\texponent (value = 0.digits * 10^exponent)"
                  "\tshape\tangle measure\n")
        for text, m, shape, rows, _ in cases:
            for p, kind, d, e in rows:
                out.write("%s\t%d\t%s\t%s\t%d\t%s\t%d\n" % (text, p, kind, d, e, shape, m))
    with open(complex_path, "w") as out:
        out.write("# complex: text\tdigits\tangle measure\tkind\tvalues (re digits, exponent, im "
                  "digits, exponent; values by ';', value = 0.digits * 10^exponent)\tshape\n")
        for text, m, shape, _, rows in cases:
            for p, kind, listed in rows:
                out.write("%s\t%d\t%d\t%s\t%s\t%s\n" % (
                    text, p, m, kind, ";".join(cx.value_text(v) for v in listed), shape))
