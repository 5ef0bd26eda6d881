"""The Real cases of the differential digits table (gen_digits_table.py
writes it): seeded random expressions in the engine's linear text
(operators, brackets and the built-ins, literals from 1e-30 to 1e60 written
as plain decimals, near-cancelling shapes, trigonometry near multiples of
pi/2, huge arguments), each with mpmath's correctly rounded digits at 15, 50
and 100 significant digits, in radians.

A reference is taken at two working precisions; where they disagree the case
is marked unstable; cases without a real value, beyond MPFR's exponent range
or at a tie of the rounding are marked too, so that a comparison leaves them
out. The Complex and angle-measure tables (digits_table_complex.py,
digits_table_angles.py) build on this one."""

import multiprocessing
import os
import random
import sys
from decimal import Decimal, getcontext

os.environ["MPMATH_NOGMPY"] = "1"
# The reference of a long literal passes Python's default bound.
sys.set_int_max_str_digits(0)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mpmath  # noqa: E402
from mpmath import mp, mpf  # noqa: E402

PRECISIONS = (15, 50, 100)
# Literals times (1 + 10^-k) are written out whole.
getcontext().prec = 200
# Pairs of working precisions, the next tried where the first pair disagrees
# (a cancellation of more than about 170 digits).
LADDER = ((300, 360), (700, 800))
# MPFR's default exponent range, in bits, with a margin.
MAX_MAG = 2**30 - 64
# Trigonometric arguments beyond this are not generated: their reduction
# costs mpmath as many digits as the argument has.
MAX_TRIG_ARG = mpf(10) ** 250
# 13,001 digits.
LONG_LITERAL = "1." + "0123456789" * 1300


class NoValue(Exception):
    """The expression has no real value."""


class OutOfRange(Exception):
    """A value passes MPFR's exponent range."""


class Drop(Exception):
    """Too costly to reference: another expression is drawn."""


def checked(v):
    if isinstance(v, mpmath.mpc):
        if v.imag != 0:
            raise NoValue
        v = v.real
    if not mpmath.isfinite(v):
        raise NoValue
    if v != 0 and abs(mpmath.mag(v)) > MAX_MAG:
        raise OutOfRange
    return v


class Node:
    """Engine text and a thunk that computes its value at mp.dps."""

    def __init__(self, text, f, atom=False, zero=False):
        self.text = text
        self.f = f
        self.atom = atom
        # Zero by its shape (x - x, 0 * x): only then is a zero from mpmath
        # taken as exact, since a difference below its working precision
        # also comes out as 0.
        self.zero = zero
        # The working digits a reference needs, where more than the ladder's.
        self.dps = None

    def value(self):
        return checked(self.f())


def bracket(n):
    return n.text if n.atom else "(" + n.text + ")"


# --- Literals


def plain(d):
    """A Decimal as the engine reads it: plain digits, no exponent."""
    s = format(d, "f")
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return s


def literal_text(rng, lo=-30, hi=60):
    exponent = rng.randint(lo, hi)
    digits = rng.randint(1, 20)
    mantissa = str(rng.randint(10 ** (digits - 1), 10**digits - 1))
    d = Decimal(mantissa).scaleb(exponent - digits + 1)
    return plain(d)


def lit(text):
    return Node(text, lambda: mpf(text), atom=True)


def literal(rng, lo=-30, hi=60):
    return lit(literal_text(rng, lo, hi))


# --- Functions with their real domains


def in_domain(ok):
    if not ok:
        raise NoValue


def trig(name, fn):
    def f(x):
        if abs(x) > MAX_TRIG_ARG:
            raise Drop
        return fn(x)

    return name, f


def safe_exp(x):
    if x > MAX_MAG * 0.69 or x < -MAX_MAG * 0.69:
        raise OutOfRange
    return mpmath.exp(x)


def safe_cosh_sinh(fn):
    def f(x):
        if abs(x) > MAX_MAG * 0.69:
            raise OutOfRange
        return fn(x)

    return f


def nonzero(fn):
    def f(x):
        in_domain(x != 0)
        return fn(x)

    return f


def cot(x):
    in_domain(x != 0)
    return mpmath.cot(x)


def csc(x):
    in_domain(x != 0)
    return mpmath.csc(x)


def arccot(x):
    # (0, pi): the engine's branch, continuous through 0.
    return mpmath.pi / 2 - mpmath.atan(x)


def ln(x):
    in_domain(x > 0)
    return mpmath.log(x)


def lg(x):
    in_domain(x > 0)
    return mpmath.log10(x)


UNARY = [
    trig("sin", mpmath.sin),
    trig("cos", mpmath.cos),
    trig("tan", mpmath.tan),
    trig("cot", cot),
    trig("sec", mpmath.sec),
    trig("csc", csc),
    ("arcsin", lambda x: (in_domain(abs(x) <= 1), mpmath.asin(x))[1]),
    ("arccos", lambda x: (in_domain(abs(x) <= 1), mpmath.acos(x))[1]),
    ("arctan", mpmath.atan),
    ("arccot", arccot),
    ("sinh", safe_cosh_sinh(mpmath.sinh)),
    ("cosh", safe_cosh_sinh(mpmath.cosh)),
    ("tanh", mpmath.tanh),
    ("coth", nonzero(mpmath.coth)),
    ("arsinh", mpmath.asinh),
    ("arcosh", lambda x: (in_domain(x >= 1), mpmath.acosh(x))[1]),
    ("artanh", lambda x: (in_domain(abs(x) < 1), mpmath.atanh(x))[1]),
    ("arcoth", lambda x: (in_domain(abs(x) > 1), mpmath.acoth(x))[1]),
    ("exp", safe_exp),
    ("ln", ln),
    ("lg", lg),
    ("sqrt", lambda x: (in_domain(x >= 0), mpmath.sqrt(x))[1]),
]
UNARY_BY_NAME = dict(UNARY)


def call(name, x):
    fn = UNARY_BY_NAME[name]
    return Node("%s(%s)" % (name, x.text), lambda: checked(fn(x.value())), atom=True)


def power(x, y):
    if x == 0:
        in_domain(y > 0)
        return mpf(0)
    if x < 0:
        in_domain(y == mpmath.floor(y))
    if y * mpmath.log(abs(x), 2) > MAX_MAG or y * mpmath.log(abs(x), 2) < -MAX_MAG:
        raise OutOfRange
    return mpmath.power(x, y)


def pow_node(a, b):
    return Node("pow(%s, %s)" % (a.text, b.text), lambda: checked(power(a.value(), b.value())),
                atom=True)


def root_node(a, n):
    def f():
        x = a.value()
        in_domain(x >= 0)
        return mpmath.root(x, n)

    return Node("root(%s, %d)" % (a.text, n), f, atom=True)


def log_node(b, x):
    def f():
        base, v = b.value(), x.value()
        in_domain(base > 0 and base != 1 and v > 0)
        return mpmath.log(v) / mpmath.log(base)

    return Node("log(%s, %s)" % (b.text, x.text), f, atom=True)


def arithmetic(op, x, y):
    """x op y for the four operators, real or complex."""
    if op == "+":
        return x + y
    if op == "-":
        return x - y
    if op == "*":
        return x * y
    in_domain(y != 0)
    return x / y


def binary(op, a, b):
    def f():
        return arithmetic(op, a.value(), b.value())

    # Brackets wherever precedence or the sign of a literal could bind
    # otherwise: every operand that is not an atom is bracketed.
    zero = (op == "-" and a.text == b.text) or (op == "*" and "0" in (a.text, b.text)) or \
        (op in "*/" and a.zero) or (op == "*" and b.zero)
    return Node("%s %s %s" % (bracket(a), op, bracket(b)), f, zero=zero)


# --- Shapes


def small_int(rng):
    return lit(str(rng.randint(2, 9)))


def random_tree(rng, depth, top=True):
    if depth == 0 or (not top and rng.random() < 0.25):
        r = rng.random()
        if r < 0.05:
            return Node("pi", lambda: +mpmath.pi, atom=True)
        if r < 0.08:
            return Node("e", lambda: +mpmath.e, atom=True)
        if r < 0.15:
            return small_int(rng)
        return literal(rng)
    r = rng.random()
    if r < 0.45:
        return call(rng.choice(UNARY)[0], random_tree(rng, depth - 1, False))
    if r < 0.8:
        return binary(rng.choice("+-*/"), random_tree(rng, depth - 1, False), random_tree(rng, depth - 1, False))
    if r < 0.88:
        y = small_int(rng) if rng.random() < 0.5 else random_tree(rng, depth - 1, False)
        return pow_node(random_tree(rng, depth - 1, False), y)
    if r < 0.94:
        return root_node(random_tree(rng, depth - 1, False), rng.randint(2, 7))
    return log_node(random_tree(rng, depth - 1, False), random_tree(rng, depth - 1, False))


def near_cancel(rng):
    """f(a) - f(a(1 + 10^-k)), the second argument written out or as a
    product."""
    name = rng.choice(UNARY)[0]
    a_text = literal_text(rng, -10, 10)
    k = rng.randint(1, 40)
    a = lit(a_text)
    if rng.random() < 0.5:
        b = lit(plain(Decimal(a_text) * (1 + Decimal(10) ** -k)))
    else:
        b = binary("*", a, Node("(1 + pow(10, -%d))" % k, lambda: 1 + mpf(10) ** -k, atom=True))
    return binary("-", call(name, a), call(name, b))


INVERSES = [
    ("exp", "ln", None),
    ("ln", "exp", (0, None)),
    ("tan", "arctan", None),
    ("arctan", "tan", (-1.5, 1.5)),
    ("cos", "arccos", (-1, 1)),
    ("arccos", "cos", (0, 3.1)),
    ("sin", "arcsin", (-1, 1)),
    ("arcsin", "sin", (-1.5, 1.5)),
    ("sinh", "arsinh", None),
    ("tanh", "artanh", (-1, 1)),
    ("sqrt", "pow2", (0, None)),
]


def bounded_literal(rng, bounds):
    while True:
        text = literal_text(rng, -30, 12)
        if rng.random() < 0.4:
            text = "-" + text
        v = Decimal(text)
        if bounds is None:
            return text
        lo, hi = bounds
        if v > lo and (hi is None or v < hi):
            return text


def round_trip(rng):
    """g(f(a)) for an inverse pair, alone (value a) or less a (value 0)."""
    outer, inner, bounds = rng.choice(INVERSES)
    a_text = bounded_literal(rng, bounds)
    a = lit(a_text)
    if inner == "pow2":
        x = pow_node(a, lit("2"))
    else:
        x = call(inner, a)
    if a_text.startswith("-"):
        a = Node(a_text, a.f)
    node = call(outer, x)
    if rng.random() < 0.5:
        return node, None
    return binary("-", node, a), abs(mpf(a_text))


def near_right_angle(rng):
    """A trigonometric function at a multiple of pi/2 written to d digits,
    perhaps offset by a small literal."""
    n = rng.choice([1, 2, 3, 4, 5, 6, 8, 12, 20, 100, -1, -2, -3])
    d = rng.randint(5, 26)
    mp.dps = 60
    text = mpmath.nstr(n * mpmath.pi / 2, d, strip_zeros=False, min_fixed=-100, max_fixed=100)
    x = lit(text)
    if rng.random() < 0.3:
        x = binary(rng.choice("+-"), x, literal(rng, -30, -5))
    return call(rng.choice(["sin", "cos", "tan", "cot", "sec", "csc"]), x)


def huge_argument(rng):
    """A periodic or slowly varying function of a literal up to 10^60."""
    if rng.random() < 0.4:
        text = "1" + "0" * rng.randint(15, 60)
    else:
        text = literal_text(rng, 15, 60)
    name = rng.choice(["sin", "cos", "tan", "cot", "sec", "csc", "arctan", "tanh", "ln", "sqrt",
                       "exp"])
    node = call(name, lit(text))
    if rng.random() < 0.3:
        node = binary(rng.choice("*+"), node, literal(rng, -5, 5))
    return node


def tiny_argument(rng):
    """Functions near their value at 0 or 1, where the leading 1 cancels."""
    k = rng.randint(1, 30)
    tiny = plain(Decimal(rng.randint(1, 999)).scaleb(-k - 2))
    t = lit(tiny)
    one_plus = lit(plain(1 + Decimal(tiny)))
    shapes = [
        lambda: binary("-", call("exp", t), lit("1")),
        lambda: call("ln", call("cos", t)),
        lambda: call("ln", one_plus),
        lambda: binary("-", call("cosh", t), lit("1")),
        lambda: binary("-", call("sqrt", one_plus), lit("1")),
        lambda: binary("-", pow_node(one_plus, literal(rng, 0, 20)), lit("1")),
        lambda: binary("-", lit("1"), call("cos", t)),
        lambda: binary("-", call("sin", t), t),
        lambda: call("arccos", call("cos", t)),
        lambda: call("ln", call("exp", t)),
        lambda: binary("-", call("exp", pow_node(lit("10"), lit("-" + str(rng.randint(20, 300))))),
                       lit("1")),
    ]
    return rng.choice(shapes)()


def absorbed(rng):
    """A large literal beside a term that vanishes or cancels."""
    big = literal(rng, 10, 60)
    r = rng.random()
    if r < 0.4:
        return binary("+", big, binary("*", lit("0"), binary("+", pow_node(
            lit("10"), lit(str(rng.randint(100, 900)))), lit("1"))))
    if r < 0.7:
        small = literal(rng, -30, 5)
        return binary("-", binary("+", big, small), big)
    return binary("-", binary("*", big, literal(rng, -30, 30)), binary("*", big, literal(rng, -30,
                                                                                        30)))


def needing(node, dps):
    node.dps = dps
    return node


def fast_change(rng):
    """Functions near where they change fast, with arguments that need
    thousands of digits: coth and tanh far out less 1, exp and cos of a tiny
    power of ten, the inverse functions at 1 plus or minus a tiny power,
    sines and cosines of huge powers, literals of many digits."""
    k = rng.randint(20, 1200)
    tiny = pow_node(lit("10"), lit("-%d" % k))
    x_text = str(rng.randint(10, 1400))
    x = lit(x_text)
    # coth(x) - 1 is about 2 exp(-2x): 0.87 x digits cancel.
    far = int(Decimal(x_text)) + 200
    shapes = [
        lambda: (binary("-", call(rng.choice(["coth", "tanh"]), x), lit("1")), far),
        lambda: (call("ln", call("coth", x)), far),
        lambda: (binary("-", call("exp", tiny), lit("1")), 2 * k),
        lambda: (call("ln", call("cos", tiny)), 3 * k),
        lambda: (binary("-", call("cosh", tiny), lit("1")), 3 * k),
        lambda: (call(rng.choice(["arcsin", "arccos"]),
                      binary(rng.choice("+-"), lit("1"), tiny)), 2 * k),
        lambda: (call("arcosh", binary("+", lit("1"), tiny)), 2 * k),
        lambda: (call(rng.choice(["sin", "cos", "tan"]),
                      pow_node(lit(str(rng.choice([7, 10, 13]))), lit(str(k // 6)))), k),
        lambda: (call(rng.choice(["sin", "exp", "ln"]),
                      lit("1." + "".join(rng.choice("0123456789") for _ in range(k)))), 2 * k),
    ]
    node, dps = rng.choice(shapes)()
    return needing(node, dps + 200)


def draw(rng, extended=False):
    """(shape, node, scale of an identity zero or None); `extended` adds the
    shapes near where functions change fast."""
    if extended and rng.random() < 0.2:
        return "fast-change", fast_change(rng), None
    r = rng.random()
    if r < 0.40:
        return "random", random_tree(rng, rng.randint(1, 3)), None
    if r < 0.52:
        return "near-cancel", near_cancel(rng), None
    if r < 0.64:
        return ("round-trip",) + round_trip(rng)
    if r < 0.76:
        return "right-angle", near_right_angle(rng), None
    if r < 0.84:
        return "huge-argument", huge_argument(rng), None
    if r < 0.94:
        return "tiny-argument", tiny_argument(rng), None
    return "absorbed", absorbed(rng), None


# --- References


def evaluate(node, dps):
    mp.dps = dps
    try:
        return "value", node.value()
    except NoValue:
        return "none", None
    except (OutOfRange, ZeroDivisionError, OverflowError):
        return "range", None


def digits(value, count):
    """(sign and digits, exponent) with |value| = 0.digits * 10^exponent,
    correctly rounded half-even to `count` digits; None at or near a tie,
    where the value's binary neighbours round apart (a decimal literal whose
    digit after the last shown is a 5, say)."""
    text = mpmath.nstr(abs(value), count + 40, strip_zeros=False, min_fixed=1, max_fixed=0)
    d = Decimal(text)
    mantissa, exponent = "{:.{}e}".format(d, count + 39).split("e")
    long_digits = mantissa.replace(".", "")
    tail = long_digits[count:]
    if tail.startswith("5" + "0" * 30) or tail.startswith("4" + "9" * 30):
        return None
    short = "{:.{}e}".format(d, count - 1)
    m, e = short.split("e")
    return ("-" if value < 0 else "") + m.replace(".", ""), int(e) + 1


def reference(node, zero_scale):
    """Rows (precision, kind, digits, exponent) of one expression."""
    ladder = LADDER if node.dps is None else ((node.dps, node.dps + 100),
                                              (2 * node.dps, 2 * node.dps + 200))
    for low_dps, high_dps in ladder:
        rows = reference_at(node, zero_scale, low_dps, high_dps)
        if rows[0][1] != "unstable":
            break
    return rows


def reference_at(node, zero_scale, low_dps, high_dps):
    low_kind, low = evaluate(node, low_dps)
    high_kind, high = evaluate(node, high_dps)
    if low_kind != high_kind:
        return [(p, "unstable", "", 0) for p in PRECISIONS]
    if high_kind != "value":
        return [(p, high_kind, "", 0) for p in PRECISIONS]
    if low == 0 and high == 0 and node.zero:
        return [(p, "zero", "0", 0) for p in PRECISIONS]
    mp.dps = high_dps
    # An identity's zero: mpmath's rounding errors, amplified by the inner
    # function's slope, leave far more than 100 digits below the scale.
    if zero_scale is not None and max(abs(low), abs(high)) <= zero_scale * mpf(10) ** -100:
        return [(p, "zero", "0", 0) for p in PRECISIONS]
    if low == 0 or high == 0 or abs(low - high) > abs(high) * mpf(10) ** -130:
        return [(p, "unstable", "", 0) for p in PRECISIONS]
    rows = []
    for p in PRECISIONS:
        a, b = digits(low, p), digits(high, p)
        if a is None or b is None:
            rows.append((p, "tie", "", 0))
        elif a != b:
            rows.append((p, "unstable", "", 0))
        else:
            rows.append((p, "value", b[0], b[1]))
    return rows


def case(seed, index, extended=False):
    rng = random.Random("%s-%d" % (seed, index))
    while True:
        shape, node, zero_scale = draw(rng, extended)
        try:
            rows = reference(node, zero_scale)
        except Drop:
            continue
        # Mostly cases with a value: the others are kept, fewer.
        if rows[0][1] in ("none", "range") and rng.random() < 0.8:
            continue
        return node.text, shape, rows


def reference_of(text, f, zero=False):
    return text, "known", reference(Node(text, f), mpf(1) if zero else None)


# Results known to be shown wrong, with their true values.
def known_cases():
    m = mpmath
    return [
        reference_of("tan(arctan(563957260547.5129))", lambda: mpf("563957260547.5129")),
        reference_of("ln(cos(0.00001))", lambda: m.log(m.cos(mpf("0.00001")))),
        reference_of("arccos(cos(0.0000001))", lambda: mpf("0.0000001")),
        reference_of("ln(exp(0.000000000000000000000000000005))",
                     lambda: mpf("0.000000000000000000000000000005")),
        reference_of("sin(1000000000000000000000000000000)", lambda: m.sin(mpf(10) ** 30)),
        reference_of("sin(3.14159265358979323846)", lambda: m.sin(mpf("3.14159265358979323846"))),
        reference_of("tan(1.57079632679489661923)", lambda: m.tan(mpf("1.57079632679489661923"))),
        reference_of("csc(6.28318530718)", lambda: m.csc(mpf("6.28318530718"))),
        # The integral of sin(1/t) over (0, 1] is sin(1) - Ci(1).
        reference_of("int(t, 0, 1, sin(1/t))", lambda: m.sin(1) - m.ci(1)),
        reference_of("exp(pow(10, -295)) - 1", lambda: m.expm1(mpf(10) ** -295)),
        reference_of("990842874579238383000 + 0*(pow(10, 400) + 1)",
                     lambda: mpf(990842874579238383000)),
        reference_of("exp(ln(2.5)) - 2.5", lambda: m.exp(m.log(mpf("2.5"))) - mpf("2.5"), True),
        # A value within 10^-17 of a tie at 15 digits, of a literal longer
        # than one call takes.
        reference_of("ln(%s)" % LONG_LITERAL, lambda: m.log(mpf(LONG_LITERAL))),
    ]


def generate(seed, count, extended=False):
    # GEN_JOBS processes (3 unless set): the machine may be shared.
    with multiprocessing.Pool(int(os.environ.get("GEN_JOBS", "3"))) as pool:
        return pool.starmap(case, [(seed, i, extended) for i in range(count)], chunksize=64)


INC_SEED, INC_COUNT = "digits", 300

KINDS = {"value": "kValue", "zero": "kZero", "none": "kNoValue", "unstable": "kUnstable",
         "range": "kRange", "tie": "kTie"}


def write_inc():
    path = os.path.join("tests", "formula", "tree", "DisplayedDigitsExpected.inc")
    lines = ["// Generated by tools/gen_digits_table.py from mpmath; do not edit.",
             "inline const DigitsCase kDigitsCases[] = {"]
    for text, _, rows in known_cases() + generate(INC_SEED, INC_COUNT):
        for p, kind, d, e in rows:
            lines.append('    {u"%s", %d, Reference::%s, "%s", %d},' % (text, p, KINDS[kind], d, e))
    lines.append("};")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def write_tsv(count, seed):
    path = os.path.join("build", "digits_table.tsv")
    os.makedirs("build", exist_ok=True)
    with open(path, "w") as out:
        out.write("# text\tdigits\tkind\tsign and digits\texponent (value = 0.digits * 10^exponent)"
                  "\tshape\n")
        for text, shape, rows in known_cases() + generate(seed, count, True):
            for p, kind, d, e in rows:
                out.write("%s\t%d\t%s\t%s\t%d\t%s\n" % (text, p, kind, d, e, shape))
    print("wrote", path)

