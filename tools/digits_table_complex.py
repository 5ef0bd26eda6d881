"""The Complex cases of the differential digits table (gen_digits_table.py
tsv-complex): seeded random Complex expressions in the engine's linear text,
in radians, degrees or grads, each with mpmath's correctly rounded digits of
every part at 15, 50 and 100 digits.

The engine's functions are mirrored as gen_complex_expected.py has them: the
angle measure applies to the real part of a trigonometric argument, the
imaginary part of exp's and of a hyperbolic argument, the argument of ln and
the real part of the inverse functions; a multi-valued function takes its
branch from the low end of a pass counter and leaves the rest to the next
one. The values are listed as the engine lists them: pass 0 (every principal
branch) first, each further pass a value not met before, until ten values or
a counter that no function used up.

A part whose size falls with the working precision at the rate of its
rounding (e^(j pi)'s imaginary part) is an exact 0; a whole value that does
so at three working precisions is 0."""

import random
from decimal import Decimal
from fractions import Fraction

import mpmath
from mpmath import mp, mpc, mpf

import digits_table_real as real
from mpref import unit

J = mpc(0, 1)
# The values a Complex result lists at most (the default setting) and the
# passes over the branch counter the engine makes.
RESULTS = 10
MAX_PASSES = 1024
MEASURE_TURN = {1: 360, 2: 400}


class Branches:
    """The pass counter: each multi-valued function takes its branch from
    the low end and leaves the rest for the functions after it."""

    def __init__(self):
        self.counter = 0
        self.branched = False

    def take(self, count):
        self.branched = True
        k = self.counter % count
        self.counter //= count
        return k


BRANCH = Branches()


class Node:
    """Engine text and a thunk that computes its (Complex) value at mp.dps;
    `exact` is the Fraction of a real argument known exactly (a literal, a
    whole power of one)."""

    def __init__(self, text, f, atom=False, exact=None):
        self.text = text
        self.f = f
        self.atom = atom
        self.exact = exact
        self.dps = None
        # Zero by an identity that holds on every branch (sin(arcsin z) - z):
        # mpmath's rounding of its large terms cannot then pass for a value.
        self.identity = False
        # The digits the engine would need to tell the value (a cancellation
        # of e^(2 |Im z|)): past its limit it can only report an error.
        self.needs = 0

    def value(self):
        return checked(self.f())


def checked(v):
    v = mpc(v)
    if not (mpmath.isfinite(v.real) and mpmath.isfinite(v.imag)):
        raise real.NoValue
    for part in (v.real, v.imag):
        if part != 0 and abs(mpmath.mag(part)) > real.MAX_MAG:
            raise real.OutOfRange
    return v


def bracket(n):
    return n.text if n.atom else "(" + n.text + ")"


def lit(text):
    return Node(text, lambda: mpc(mpf(text)), atom=True, exact=Fraction(Decimal(text)))


def literal(rng, lo=-30, hi=60):
    return lit(real.literal_text(rng, lo, hi))


def complex_literal(rng, lo=-10, hi=10):
    a = real.literal_text(rng, lo, hi)
    b = real.literal_text(rng, lo, hi)
    if rng.random() < 0.3:
        a = "-" + a
    op = rng.choice("+-")
    text = "(%s %s %s*j)" % (a, op, b)
    sign = 1 if op == "+" else -1
    return Node(text, lambda: mpc(mpf(a), sign * mpf(b)), atom=True)


in_domain = real.in_domain


# --- The engine's Complex functions, measure m


def L(u, m):
    in_domain(u != 0)
    return mpc(mp.log(abs(u)), mp.arg(u) / unit(m))


def E(z, m):
    if abs(z.real) > real.MAX_MAG * 0.69:
        raise real.OutOfRange
    return mp.exp(mpc(z.real, z.imag * unit(m)))


def sqrt_branch(u):
    if u == 0:
        return mpc(0)
    r = mp.sqrt(u)
    return -r if BRANCH.take(2) == 1 else r


def root_branch(z, n):
    if z == 0:
        in_domain(n > 0)
        return mpc(0)
    k = BRANCH.take(abs(n))
    return abs(z) ** (mpf(1) / n) * mp.exp(J * (mp.arg(z) + 2 * mp.pi * k) / n)


def arcsin(z, m):
    s = sqrt_branch(1 - z * z)
    if z != 0 and abs(z) < mpf(10) ** -(mp.dps - 10):
        # 1 + jz holds no digit of a z this tiny at the working precision.
        with mp.workdps(mp.dps + int(-mp.log10(abs(z))) + 20):
            return -J * L(J * z + mp.sqrt(1 - z * z) * mp.sign(s.real), m)
    return -J * L(J * z + s, m)


def arccos(z, m):
    s = sqrt_branch(1 - z * z)
    return -J * L(z + J * s, m)


def arcosh(z, m):
    u = 1 - z * z
    k = BRANCH.take(2) if u != 0 else 0
    v = mp.acosh(z)
    v = mpc(v.real, v.imag / unit(m))
    return -v if k == 1 else v


def arctan(z, m):
    # mpmath's own off the cut: the form in logarithms loses a small part
    # to 1 +- a tiny value.
    if z.real == 0 and abs(z.imag) >= 1:
        return J / 2 * (L(1 - J * z, m) - L(1 + J * z, m))
    # mpmath's loses a tiny argument whole (atan of 1e-42643375 comes out
    # near 1e-51); there z - z^3/3 is z to every digit held.
    if z != 0 and abs(z) < mpf(10) ** -mp.dps:
        return mpc(z.real / unit(m), z.imag)
    v = mp.atan(z)
    return mpc(v.real / unit(m), v.imag)


def hyperbolic_guard(z, m, fn):
    if abs(z.real) > real.MAX_MAG * 0.69:
        raise real.OutOfRange
    return fn(mpc(z.real, z.imag * unit(m)))


def circular_guard(z, m, fn):
    if abs(z.imag) > real.MAX_MAG * 0.69:
        raise real.OutOfRange
    if abs(z.real) > real.MAX_TRIG_ARG:
        raise real.Drop
    return fn(mpc(z.real * unit(m), z.imag))


def nonzero(f):
    def g(z, m):
        in_domain(z != 0)
        return f(z, m)

    return g


FUNCTIONS = {
    "sin": lambda z, m: circular_guard(z, m, mp.sin),
    "cos": lambda z, m: circular_guard(z, m, mp.cos),
    "tan": lambda z, m: circular_guard(z, m, mp.tan),
    "cot": lambda z, m: circular_guard(z, m, mp.cot),
    "sec": lambda z, m: circular_guard(z, m, mp.sec),
    "csc": lambda z, m: circular_guard(z, m, mp.csc),
    "arcsin": arcsin,
    "arccos": arccos,
    "arctan": arctan,
    "arccot": nonzero(lambda z, m: arctan(1 / z, m)),
    "sinh": lambda z, m: hyperbolic_guard(z, m, mp.sinh),
    "cosh": lambda z, m: hyperbolic_guard(z, m, mp.cosh),
    "tanh": lambda z, m: hyperbolic_guard(z, m, mp.tanh),
    "coth": lambda z, m: hyperbolic_guard(z, m, mp.coth),
    "arsinh": lambda z, m: J * arcsin(-J * z, m),
    "arcosh": arcosh,
    "artanh": lambda z, m: J * arctan(-J * z, m),
    "arcoth": nonzero(lambda z, m: J * arctan(-J / z, m)),
    "exp": E,
    "ln": L,
    "lg": lambda z, m: L(z, 0) / mp.log(10),
    "sqrt": lambda z, m: sqrt_branch(z),
}
NAMES = sorted(FUNCTIONS)
PERIODIC = ["sin", "cos", "tan", "cot", "sec", "csc"]


def exact_circular(name, x, m):
    """A circular function of an exact real argument in degrees or grads,
    reduced by whole turns exactly: a multiple of a quarter turn gives its
    exact value, 0 or a pole among them."""
    turn = MEASURE_TURN[m]
    r = x % turn
    quarter = r / Fraction(turn, 4)
    if quarter.denominator == 1:
        q = int(quarter)
        s, c = [(0, 1), (1, 0), (0, -1), (-1, 0)][q]
        values = {"sin": (s, 1), "cos": (c, 1), "tan": (s, c), "cot": (c, s), "sec": (1, c),
                  "csc": (1, s)}
        num, den = values[name]
        in_domain(den != 0)
        return mpc(mpf(num) / den)
    return FUNCTIONS[name](mpc(mpf(r.numerator) / r.denominator), m)


def call(name, x, m):
    fn = FUNCTIONS[name]

    def f():
        if name in PERIODIC and m != 0 and x.exact is not None:
            return exact_circular(name, x.exact, m)
        return fn(x.value(), m)

    return Node("%s(%s)" % (name, x.text), lambda: checked(f()), atom=True)


def power(z, w):
    if w.imag == 0 and w.real != 0 and w.real != mpmath.floor(w.real):
        inverse = 1 / w.real
        n = int(mp.nint(inverse))
        if abs(n) >= 2 and inverse == n:
            return root_branch(z, n)
    if z == 0:
        in_domain(w.real > 0)
        return mpc(0)
    if w.imag == 0 and z.imag == 0 and w.real == mpmath.floor(w.real):
        size = w.real * mpmath.log(abs(z.real), 2)
        if abs(size) > real.MAX_MAG:
            raise real.OutOfRange
        return mpc(z.real ** w.real)
    size = (w * mp.log(z)).real / mp.log(2)
    if abs(size) > real.MAX_MAG:
        raise real.OutOfRange
    return mp.power(z, w)


def pow_node(a, b):
    exact = None
    if a.exact is not None and b.exact is not None and b.exact.denominator == 1 and \
            0 <= b.exact <= 400 and abs(a.exact.numerator) < 10**30:
        exact = a.exact ** int(b.exact)
    return Node("pow(%s, %s)" % (a.text, b.text),
                lambda: checked(power(a.value(), b.value())), atom=True, exact=exact)


def root_node(a, n):
    return Node("root(%s, %d)" % (a.text, n), lambda: checked(root_branch(a.value(), n)),
                atom=True)


def log_node(b, x):
    def f():
        base = L(b.value(), 0)
        in_domain(base != 0)
        return L(x.value(), 0) / base

    return Node("log(%s, %s)" % (b.text, x.text), lambda: checked(f()), atom=True)


def binary(op, a, b):
    def f():
        return real.arithmetic(op, a.value(), b.value())

    return Node("%s %s %s" % (bracket(a), op, bracket(b)), lambda: checked(f()))


def constant(text, f):
    return Node(text, f, atom=True)


def loop(kind, first, last, body_of):
    """sum or prod of body(n) for n from first to last: the engine runs the
    terms in order, each taking its branches from the counter."""

    def f():
        total = mpc(0) if kind == "sum" else mpc(1)
        for n in range(first, last + 1):
            term = body_of(constant(str(n), lambda n=n: mpc(n))).value()
            total = total + term if kind == "sum" else total * term
        return total

    body = body_of(constant("n", lambda: mpc(0))).text
    return Node("%s(n, %d, %d, %s)" % (kind, first, last, body), lambda: checked(f()), atom=True)


# --- Shapes


def small_int(rng):
    return lit(str(rng.randint(2, 9)))


def leaf(rng):
    r = rng.random()
    if r < 0.05:
        return constant("pi", lambda: mpc(mp.pi))
    if r < 0.08:
        return constant("e", lambda: mpc(mp.e))
    if r < 0.13:
        return constant("j", lambda: J)
    if r < 0.2:
        return small_int(rng)
    if r < 0.55:
        return complex_literal(rng)
    return literal(rng)


def random_tree(rng, m, depth, top=True):
    if depth == 0 or (not top and rng.random() < 0.25):
        return leaf(rng)
    r = rng.random()
    sub = lambda: random_tree(rng, m, depth - 1, False)  # noqa: E731
    if r < 0.45:
        return call(rng.choice(NAMES), sub(), m)
    if r < 0.8:
        return binary(rng.choice("+-*/"), sub(), sub())
    if r < 0.88:
        y = small_int(rng) if rng.random() < 0.4 else (
            lit(rng.choice(["0.5", "0.25", "1.5", "-0.5", "2.5", "0.3"]))
            if rng.random() < 0.5 else sub())
        return pow_node(sub(), y)
    if r < 0.94:
        return root_node(sub(), rng.randint(2, 5))
    return log_node(sub(), sub())


def angle_text(m, quarter_turns):
    """Engine text of quarter_turns quarter turns in the measure."""
    if m == 0:
        return "pi" if quarter_turns == 2 else "(%d)*pi/2" % quarter_turns
    return "(%d)" % (quarter_turns * MEASURE_TURN[m] // 4)


def exact_zero(rng, m):
    """Values with a part (or the whole) exactly 0 beside stable parts."""
    k = rng.choice([1, 2, 3, 4, -1, -2, 5, 6, 8, 12, 100])
    z = complex_literal(rng, -5, 5)
    a = literal(rng, -10, 10)
    x_text = real.literal_text(rng, -3, m)
    x = lit(x_text)
    shapes = [
        # e^(j k pi/2): pow takes no measure, exp reads its imaginary part in it.
        lambda: Node("pow(e, j*%s)" % angle_text(0, k),
                     lambda: checked(mp.exp(J * k * mp.pi / 2)), atom=True),
        lambda: call("exp", Node("j*%s" % angle_text(m, k),
                                 lambda: mpc(0, k * mp.pi / 2 / unit(m))), m),
        lambda: binary("-", binary("*", call("sqrt", a, m), call("sqrt", a, m)), a),
        lambda: binary("-", binary("+", pow_node(call("sin", z, m), lit("2")),
                                   pow_node(call("cos", z, m), lit("2"))), lit("1")),
        lambda: pow_node(constant("e", lambda: mpc(mp.e)), call("ln", z, m)),
        lambda: pow_node(call("exp", binary("*", constant("j", lambda: J), x), m),
                         constant("j", lambda: J)),
        lambda: pow_node(lit("0"), complex_literal(rng, 0, 2)),
        lambda: binary("-", call("exp", call("ln", z, m), m), z),
        lambda: binary("+", binary("*", constant("j", lambda: J), constant("j", lambda: J)),
                       lit("1")),
        lambda: binary("*", z, binary("-", call("exp", Node(
            "j*%s" % ("2*pi" if m == 0 else str(MEASURE_TURN[m])),
            lambda: mpc(0, 2 * mp.pi / unit(m)), atom=True), m), lit("1"))),
        lambda: binary("-", binary("+", call("cos", x, m), binary(
            "*", constant("j", lambda: J), call("sin", x, m))), call(
            "exp", binary("*", constant("j", lambda: J), x), m)),
        lambda: call("ln", constant("j", lambda: J), m),
        lambda: binary("-", call("ln", lit("-1"), m), binary("*", constant("j", lambda: J),
                                                              constant("pi", lambda: mpc(mp.pi)))),
        lambda: binary("*", z, binary("-", z, z)),
        lambda: binary("*", binary("+", a, binary("*", x, constant("j", lambda: J))),
                       binary("-", a, binary("*", x, constant("j", lambda: J)))),
        lambda: binary("-", pow_node(call("sqrt", z, m), lit("2")), z),
        lambda: binary("-", call("sin", call("arcsin", z, m), m), z),
        lambda: binary("-", call("cosh", call("arcosh", z, m), m), z),
    ]
    index = rng.randrange(len(shapes))
    node = shapes[index]()
    node.identity = index in IDENTITIES
    if index == 3:
        # sin^2 + cos^2 cancels e^(2 |Im z|).
        node.needs = int(2 * abs(z.value().imag) / mp.log(10)) + 100
    return node


# The shapes of exact_zero that are 0 on every branch wherever defined.
IDENTITIES = {3, 7, 9, 10, 15, 16, 17}


def near_cancel(rng, m):
    name = rng.choice(NAMES)
    a_text = real.literal_text(rng, -10, 10)
    b_text = real.literal_text(rng, -10, 10)
    k = rng.randint(1, 40)
    z = Node("(%s + %s*j)" % (a_text, b_text), lambda: mpc(mpf(a_text), mpf(b_text)), atom=True)
    w = binary("*", z, Node("(1 + pow(10, -%d))" % k, lambda: 1 + mpc(10) ** -k, atom=True))
    node = binary("-", call(name, z, m), call(name, w, m))
    # tanh and coth lie within e^-2|Re z| of +-1, tan and cot within
    # e^-2|Im z| of -+j: a part of the difference holds only past as many
    # digits.
    saturating = {"tanh": a_text, "coth": a_text, "tan": b_text, "cot": b_text}.get(name)
    if saturating is not None:
        lost = int(2 * abs(mpf(saturating)) / mp.log(10)) + k
        if lost > 100:
            node.dps = lost + 200
            node.needs = lost + 50
    return node


def huge_argument(rng, m):
    """A periodic function of a huge literal or power, in the measure; exp of
    j times one; a huge argument beside a small imaginary part."""
    if rng.random() < 0.4:
        power_of = rng.choice([10, 7, 13, 2, 3])
        exponent = rng.randint(15, 60)
        x = pow_node(lit(str(power_of)), lit(str(exponent)))
        if power_of == 2:
            x = pow_node(lit("2"), lit(str(exponent * 3)))
    elif rng.random() < 0.5:
        x = lit("1" + "0" * rng.randint(15, 60))
    else:
        x = literal(rng, 15, 60)
    r = rng.random()
    if r < 0.6:
        return call(rng.choice(PERIODIC), x, m)
    if r < 0.8:
        return call("exp", binary("*", constant("j", lambda: J), x), m)
    y = literal(rng, -20, m)
    z = Node("(%s + %s*j)" % (x.text, y.text),
             lambda: mpc(x.value().real, y.value().real), atom=True)
    return call(rng.choice(PERIODIC), z, m)


def right_angle(rng, m):
    """A circular function at a multiple of a quarter turn, written exactly
    in degrees and grads or to d digits in radians, perhaps offset by a
    small real or imaginary literal."""
    n = rng.choice([1, 2, 3, 4, 5, 6, 8, 12, 20, 100, -1, -2, -3])
    if m == 0:
        d = rng.randint(5, 26)
        mp.dps = 60
        x = lit(mpmath.nstr(n * mp.pi / 2, d, strip_zeros=False, min_fixed=-100, max_fixed=100))
    else:
        x = lit(str(n * MEASURE_TURN[m] // 4))
    r = rng.random()
    if r < 0.3:
        x = binary(rng.choice("+-"), x, literal(rng, -30, -5))
    elif r < 0.5:
        t = literal(rng, -30, -5)
        x = binary("+", x, binary("*", t, constant("j", lambda: J)))
    return call(rng.choice(PERIODIC), x, m)


def tiny_argument(rng, m):
    k = rng.randint(1, 30)
    tiny = real.plain(Decimal(rng.randint(1, 999)).scaleb(-k - 2))
    t = lit(tiny)
    jt = binary("*", t, constant("j", lambda: J))
    one = lit("1")
    shapes = [
        lambda: binary("-", call("exp", jt, m), one),
        lambda: call("ln", binary("+", one, jt), m),
        lambda: binary("-", call("cos", jt, m), one),
        lambda: binary("-", call("cosh", jt, m), one),
        lambda: binary("-", call("sqrt", binary("+", one, jt), m), one),
        lambda: binary("-", call("sin", binary("+", t, jt), m), binary("+", t, jt)),
        lambda: call("arcsin", binary("+", one, jt), m),
        lambda: binary("-", pow_node(binary("+", one, jt), literal(rng, 0, 20)), one),
    ]
    return rng.choice(shapes)()


def fast_change(rng, m):
    """Functions near their poles and branch points with arguments that need
    thousands of digits; in Complex the inverse functions past 1 have
    values."""
    k = rng.randint(20, 1200)
    tiny = pow_node(lit("10"), lit("-%d" % k))
    x_text = str(rng.randint(10, 1400))
    x = lit(x_text)
    far = int(x_text) + 200
    shapes = [
        lambda: (binary("-", call(rng.choice(["coth", "tanh"]), x, m), lit("1")), far),
        lambda: (call("ln", call("coth", x, m), m), far),
        lambda: (binary("-", call("exp", tiny, m), lit("1")), 2 * k),
        lambda: (binary("-", call("exp", binary("*", tiny, constant("j", lambda: J)), m),
                        lit("1")), 2 * k),
        lambda: (call("ln", call("cos", tiny, m), m), 3 * k),
        lambda: (call(rng.choice(["arcsin", "arccos"]),
                      binary(rng.choice("+-"), lit("1"), tiny), m), 2 * k),
        lambda: (call(rng.choice(["arcosh", "artanh"]),
                      binary(rng.choice("+-"), lit("1"), tiny), m), 2 * k),
        lambda: (call(rng.choice(PERIODIC),
                      pow_node(lit(str(rng.choice([7, 10, 13]))), lit(str(k // 6))), m), k),
        lambda: (call(rng.choice(["sin", "exp", "ln"]),
                      lit("1." + "".join(rng.choice("0123456789") for _ in range(k))), m), 2 * k),
    ]
    node, dps = rng.choice(shapes)()
    node.dps = dps + 200
    return node


BRANCHING_BODIES = [
    lambda n: call("sin", call("arcsin", n, 0), 0),
    lambda n: call("tan", call("arccos", n, 0), 0),
    lambda n: binary("*", call("sqrt", n, 0), call("sqrt", n, 0)),
    lambda n: root_node(n, 3),
    lambda n: pow_node(binary("-", lit("0"), n), lit("0.5")),
    lambda n: call("cosh", call("arcosh", n, 0), 0),
    lambda n: call("sqrt", binary("-", lit("2"), n), 0),
]


def multi_valued(rng, m):
    """Sums and products of multi-valued terms, and lists of roots."""
    r = rng.random()
    if r < 0.6:
        body = rng.randrange(len(BRANCHING_BODIES))
        # tan(arccos(0)) is a pole.
        first = rng.randint(1 if body == 1 else -3, 6)
        last = first + rng.randint(1, 5)
        return loop(rng.choice(["sum", "prod"]), first, last, BRANCHING_BODIES[body])
    z = complex_literal(rng, -5, 5) if rng.random() < 0.6 else literal(rng, -5, 5)
    if r < 0.8:
        return root_node(z, rng.choice([2, 3, 4, 5, 7, 9, 12, -2, -3]))
    return binary(rng.choice("+*"), call(rng.choice(["sqrt", "arcsin", "arccos", "arsinh",
                                                      "arcosh"]), z, m),
                  root_node(complex_literal(rng, -3, 3), rng.choice([2, 3])))


def draw(rng):
    """(shape, angle measure, node)."""
    m = 0 if rng.random() < 0.6 else rng.choice([1, 2])
    r = rng.random()
    if r < 0.32:
        return "random", m, random_tree(rng, m, rng.randint(1, 3))
    if r < 0.47:
        return "exact-zero", m, exact_zero(rng, m)
    if r < 0.54:
        return "near-cancel", m, near_cancel(rng, m)
    if r < 0.64:
        return "huge-argument", rng.choice([0, 1, 2]), None
    if r < 0.71:
        return "right-angle", m, right_angle(rng, m)
    if r < 0.78:
        return "tiny-argument", m, tiny_argument(rng, m)
    if r < 0.90:
        return "fast-change", m, fast_change(rng, m)
    # The loops' bodies are in radians.
    return "multi-valued", 0, multi_valued(rng, 0)


# --- References


def values_at(node, dps):
    """("value", the engine's list) at dps, or ("none"|"range", None)."""
    mp.dps = dps
    tiny = mpf(10) ** -(dps - 40)
    listed = []
    try:
        for p in range(MAX_PASSES):
            BRANCH.counter = p
            BRANCH.branched = False
            v = node.value()
            if p > 0 and BRANCH.counter != 0:
                break
            if not any(abs(v - w) <= max(abs(v), abs(w)) * tiny for w in listed):
                listed.append(v)
                if len(listed) == RESULTS:
                    break
            # One value only where no function took a branch.
            if not BRANCH.branched:
                break
    except real.NoValue:
        return "none", None
    except (real.OutOfRange, ZeroDivisionError, OverflowError):
        return "range", None
    return "value", listed


def shrinks(low, high, low_dps, high_dps):
    """Whether |high| is below |low| by about the ratio of the roundings: a
    residue of rounding, no value."""
    if high == 0:
        return True
    if low == 0:
        return False
    return mpmath.log10(abs(high)) <= mpmath.log10(abs(low)) - (high_dps - low_dps) + 20


def part_rows(low, high, low_dps, high_dps, p):
    """The (digits, exponent) of each part at p, "0" for an exact 0; None
    where unstable, "tie" at a tie."""
    out = []
    for a, b, scale_a, scale_b in ((low.real, high.real, abs(low), abs(high)),
                                   (low.imag, high.imag, abs(low), abs(high))):
        # A residue of rounding, and one that falls with the precision: a
        # part far below the modulus that mpmath holds at both (the real
        # part of tan(x + 83387j), 1e-72430) is a value.
        zero_a = abs(a) <= scale_a * mpf(10) ** -(low_dps - 30)
        zero_b = abs(b) <= scale_b * mpf(10) ** -(high_dps - 30)
        if zero_a and zero_b and shrinks(a, b, low_dps, high_dps):
            out.append(("0", 0))
            continue
        if zero_a and zero_b:
            zero_a = zero_b = False
        if zero_a or zero_b or abs(a - b) > abs(b) * mpf(10) ** -130:
            return None
        da, db = real.digits(a, p), real.digits(b, p)
        if da is None or db is None:
            return "tie"
        if da != db:
            return None
        out.append(db)
    return out


def reference_at(node, low_dps, high_dps):
    low_kind, low = values_at(node, low_dps)
    high_kind, high = values_at(node, high_dps)
    if low_kind != high_kind:
        return [(p, "unstable", []) for p in real.PRECISIONS]
    if high_kind != "value":
        return [(p, high_kind, []) for p in real.PRECISIONS]
    if len(low) != len(high):
        return [(p, "unstable", []) for p in real.PRECISIONS]
    # Whole values that shrink with the precision: 0 if they shrink again.
    # A part 0 at both is 0 only if it stays 0 at a third precision too (a
    # tiny part lost to 1 + tiny at both is no 0).
    zeros = [shrinks(a, b, low_dps, high_dps) for a, b in zip(low, high)]
    mp.dps = high_dps
    small_parts = any(
        abs(part) <= abs(b) * mpf(10) ** -(high_dps - 30) for b in high for part in (b.real, b.imag))
    third = None
    third_dps = 2 * high_dps
    if any(zeros) or small_parts:
        kind, third = values_at(node, third_dps)
        if kind != "value" or len(third) != len(high):
            return [(p, "unstable", []) for p in real.PRECISIONS]
        for i, z in enumerate(zeros):
            if z and not shrinks(high[i], third[i], high_dps, third_dps):
                return [(p, "unstable", []) for p in real.PRECISIONS]
    rows = []
    for p in real.PRECISIONS:
        listed = []
        kind = "value"
        for i, (a, b, z) in enumerate(zip(low, high, zeros)):
            if z:
                parts = [("0", 0), ("0", 0)]
            else:
                mp.dps = high_dps
                parts = part_rows(a, b, low_dps, high_dps, p)
                if parts not in (None, "tie") and third is not None:
                    # A 0 part must be a residue at the third precision too.
                    c = third[i]
                    for k, part in enumerate((c.real, c.imag)):
                        if parts[k] == ("0", 0) and not (
                                part == 0 or (abs(part) <= abs(c) * mpf(10) ** -(third_dps - 30)
                                              and shrinks((b.real, b.imag)[k], part, high_dps,
                                                          third_dps))):
                            parts = None
                            break
            if parts is None:
                kind = "unstable"
                break
            if parts == "tie":
                kind = "tie"
                break
            # Values that show alike are listed once.
            if parts not in listed:
                listed.append(parts)
        if kind != "value":
            rows.append((p, kind, []))
        elif all(v == [("0", 0), ("0", 0)] for v in listed):
            rows.append((p, "zero", listed))
        else:
            rows.append((p, "value", listed))
    return rows


LIMIT_DIGITS = 12000


def reference(node):
    if node.needs > LIMIT_DIGITS:
        kind, _ = values_at(node, 60)
        return [(p, "limit" if kind == "value" else kind, []) for p in real.PRECISIONS]
    if node.identity:
        kind, _ = values_at(node, 60)
        if kind != "value":
            return [(p, kind, []) for p in real.PRECISIONS]
        return [(p, "zero", [[("0", 0), ("0", 0)]]) for p in real.PRECISIONS]
    ladder = real.LADDER if node.dps is None else ((node.dps, node.dps + 100),
                                                   (2 * node.dps, 2 * node.dps + 200))
    for low_dps, high_dps in ladder:
        rows = reference_at(node, low_dps, high_dps)
        if rows[0][1] != "unstable":
            break
    return rows


def case(seed, index):
    rng = random.Random("%s-c%d" % (seed, index))
    while True:
        shape, m, node = draw(rng)
        if node is None:
            node = huge_argument(rng, m)
        try:
            rows = reference(node)
        except real.Drop:
            continue
        if rows[0][1] in ("none", "range") and rng.random() < 0.8:
            continue
        return node.text, m, shape, rows


def known(text, m=0, dps=None):
    """A case of the engine text itself, its reference from the mirrored
    functions of its parse (only the forms listed here)."""
    node = KNOWN[text]()
    node.dps = dps
    return text, m, "known", reference(node)


def _e():
    return constant("e", lambda: mpc(mp.e))


def _j():
    return constant("j", lambda: J)


def _pi():
    return constant("pi", lambda: mpc(mp.pi))


KNOWN = {
    "pow(e, j*pi)": lambda: pow_node(_e(), binary("*", _j(), _pi())),
    "pow(e, j*pi/2)": lambda: pow_node(_e(), binary("/", binary("*", _j(), _pi()), lit("2"))),
    "pow(e, 2*j*pi)": lambda: pow_node(_e(), binary("*", binary("*", lit("2"), _j()), _pi())),
    "sqrt(2)*sqrt(2) - 2": lambda: binary("-", binary("*", call("sqrt", lit("2"), 0),
                                                      call("sqrt", lit("2"), 0)), lit("2")),
    "pow(sin(2), 2) + pow(cos(2), 2) - 1": lambda: binary("-", binary(
        "+", pow_node(call("sin", lit("2"), 0), lit("2")),
        pow_node(call("cos", lit("2"), 0), lit("2"))), lit("1")),
    "pow(e, ln(j))": lambda: pow_node(_e(), call("ln", _j(), 0)),
    "pow(exp(j), j)": lambda: pow_node(call("exp", _j(), 0), _j()),
    "exp(ln(11)) - 11": lambda: binary("-", call("exp", call("ln", lit("11"), 0), 0), lit("11")),
    "pow(0, 1.5+j)": lambda: pow_node(lit("0"), Node("1.5+j", lambda: mpc(1.5, 1))),
    "sum(n, 4, 44, sin(arcsin(n)))": lambda: loop("sum", 4, 44, BRANCHING_BODIES[0]),
    "prod(n, 3, 28, tan(arccos(n)))": lambda: loop("prod", 3, 28, BRANCHING_BODIES[1]),
}


def known_cases():
    return [known(text) for text in KNOWN]


def generate(seed, count, jobs):
    import multiprocessing

    with multiprocessing.Pool(jobs) as pool:
        return pool.starmap(case, [(seed, i) for i in range(count)], chunksize=32)


def value_text(parts):
    return " ".join("%s %d" % part for part in parts)


def write_tsv(path, count, seed, jobs):
    with open(path, "w") as out:
        out.write("# complex: text\tdigits\tangle measure\tkind\tvalues (re digits, exponent, im "
                  "digits, exponent; values by ';', value = 0.digits * 10^exponent)\tshape\n")
        for text, m, shape, rows in known_cases() + generate(seed, count, jobs):
            for p, kind, listed in rows:
                out.write("%s\t%d\t%d\t%s\t%s\t%s\n" % (
                    text, p, m, kind, ";".join(value_text(v) for v in listed), shape))
