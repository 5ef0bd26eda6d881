#!/usr/bin/python3
"""Writes tests/numbers/ComplexExpected.inc: expected values of the complex
functions, computed with mpmath. Run once from the repository root; the output
is committed.

Angle measures: 0 radians, 1 degrees, 2 grads; c is the size of one unit of the
measure in radians. Only angles follow the measure: the imaginary part of the
argument of exp, the imaginary part of ln (the argument of z), the real part
of the argument of the trigonometric functions and the real part of the results
of their inverses. Moduli, powers and logarithms to a base do not depend on it.
Multi-valued functions take their branch from the counter: a square root its
lowest bit, an n-th root the counter modulo |n|; counter 0 gives the principal
value."""

from mpmath import mp, mpc, mpf

from mpref import sqrt_branch, unit

mp.dps = 60
DIGITS = 45
J = mpc(0, 1)


def L(u, m):
    """ln with the argument in the measure."""
    return mpc(mp.log(abs(u)), mp.arg(u) / unit(m))


def E(z, m):
    """exp with the imaginary part read in the measure."""
    return mp.exp(mpc(z.real, z.imag * unit(m)))


def root_branch(z, n, counter):
    """The n-th root (n a nonzero integer) with the branch counter mod |n|."""
    if z == 0:
        return mpc(0), counter
    k = counter % abs(n)
    value = abs(z) ** (mpf(1) / n) * mp.exp(J * (mp.arg(z) + 2 * mp.pi * k) / n)
    return value, counter // abs(n)


def arcsin(z, m, counter):
    s, counter = sqrt_branch(1 - z * z, counter)
    return -J * L(J * z + s, m), counter


def arccos(z, m, counter):
    """-j ln(z + j sqrt(1 - z^2)): the principal value (acos 0.5 = 60 degrees)
    for counter 0."""
    s, counter = sqrt_branch(1 - z * z, counter)
    return -J * L(z + J * s, m), counter


def arcosh(z, m, counter):
    """The principal inverse hyperbolic cosine (real part >= 0), its negative
    for the other branch of the square root, the angle in the measure."""
    u = 1 - z * z
    _, after = sqrt_branch(u, counter)
    v = mp.acosh(z)
    v = mpc(v.real, v.imag / unit(m))
    return (-v if u != 0 and counter % 2 == 1 else v), after


def arctan(z, m):
    return J / 2 * (L(1 - J * z, m) - L(1 + J * z, m))


def single(f):
    return lambda z, w, m, k: (f(z, m), k)


def pow_(z, w, m, k):
    if w.imag == 0 and w.real != 0:
        n = mp.nint(1 / w.real)
        if abs(n) >= 2 and 1 / w.real == n:
            return root_branch(z, int(n), k)
    return mp.power(z, w), k


FUNCTIONS = {
    "Exp": single(E),
    "Ln": single(L),
    "Log10": single(lambda z, m: mp.log(z) / mp.log(10)),
    "LogBase": lambda z, w, m, k: (mp.log(w) / mp.log(z), k),
    "Pow": pow_,
    "Sqrt": lambda z, w, m, k: sqrt_branch(z, k),
    "Root": lambda z, w, m, k: root_branch(z, int(w.real), k)
    if w.imag == 0 and w.real == int(w.real) else (mp.power(z, 1 / w), k),
    "Sin": single(lambda z, m: mp.sin(mpc(z.real * unit(m), z.imag))),
    "Cos": single(lambda z, m: mp.cos(mpc(z.real * unit(m), z.imag))),
    "Tan": single(lambda z, m: mp.tan(mpc(z.real * unit(m), z.imag))),
    "Cot": single(lambda z, m: mp.cot(mpc(z.real * unit(m), z.imag))),
    "Sec": single(lambda z, m: mp.sec(mpc(z.real * unit(m), z.imag))),
    "Csc": single(lambda z, m: mp.csc(mpc(z.real * unit(m), z.imag))),
    "Sinh": single(lambda z, m: mp.sinh(mpc(z.real, z.imag * unit(m)))),
    "Cosh": single(lambda z, m: mp.cosh(mpc(z.real, z.imag * unit(m)))),
    "Tanh": single(lambda z, m: mp.tanh(mpc(z.real, z.imag * unit(m)))),
    "Coth": single(lambda z, m: mp.coth(mpc(z.real, z.imag * unit(m)))),
    "Sech": single(lambda z, m: mp.sech(mpc(z.real, z.imag * unit(m)))),
    "Csch": single(lambda z, m: mp.csch(mpc(z.real, z.imag * unit(m)))),
    "ArcSin": lambda z, w, m, k: arcsin(z, m, k),
    "ArcCos": lambda z, w, m, k: arccos(z, m, k),
    "ArcTan": single(arctan),
    "ArcCot": single(lambda z, m: arctan(1 / z, m)),
    "ArcSec": lambda z, w, m, k: arccos(1 / z, m, k),
    "ArcCsc": lambda z, w, m, k: arcsin(1 / z, m, k),
    "ArSinh": lambda z, w, m, k: (lambda v: (J * v[0], v[1]))(arcsin(-J * z, m, k)),
    "ArCosh": lambda z, w, m, k: arcosh(z, m, k),
    "ArTanh": single(lambda z, m: J * arctan(-J * z, m)),
    "ArCoth": single(lambda z, m: J * arctan(-J / z, m)),
    "ArSech": lambda z, w, m, k: arcosh(1 / z, m, k),
    "ArCsch": lambda z, w, m, k: (lambda v: (J * v[0], v[1]))(arcsin(-J / z, m, k)),
    "Arg": single(lambda z, m: mpc(mp.arg(z) / unit(m), 0)),
}

# (function, measure, z, w, counter); z and w as (re, im) decimal texts.
A = ("0.75", "0.5")
B = ("-1.25", "2")
C = ("0.3", "-0.8")
R0 = ("0", "0")
CASES = [
    ("Exp", 0, A, R0, 0), ("Exp", 1, B, R0, 0), ("Exp", 2, C, R0, 0), ("Exp", 1, ("1", "0"), R0, 0),
    ("Ln", 0, A, R0, 0), ("Ln", 1, B, R0, 0), ("Ln", 2, ("-3", "0"), R0, 0),
    ("Log10", 1, ("100", "0"), R0, 0), ("Log10", 1, B, R0, 0), ("Log10", 2, ("-1", "0"), R0, 0),
    ("LogBase", 0, ("2", "1"), C, 0), ("LogBase", 1, ("10", "0"), ("-1", "0"), 0),
    ("Pow", 0, ("1", "2"), ("0.5", "-1.5"), 0), ("Pow", 1, ("1", "2"), ("0.5", "-1.5"), 0),
    ("Pow", 1, ("0", "1"), ("0", "1"), 0), ("Pow", 2, ("0", "1"), ("2", "0"), 0),
    ("Pow", 0, ("-8", "0"), ("0.25", "0"), 5), ("Pow", 1, ("-2", "0"), ("0.3", "0"), 0),
    ("Pow", 0, ("-8", "0"), ("0.5", "0"), 1),
    ("Pow", 0, ("3", "4"), ("3", "0"), 0), ("Pow", 1, ("0.5", "0.25"), ("7", "0"), 0),
    ("Pow", 2, ("1.25", "-0.75"), ("100", "0"), 0),
    ("Pow", 0, ("0.999", "0.001"), ("65536", "0"), 0),
    ("Sqrt", 1, A, R0, 0), ("Sqrt", 1, A, R0, 1), ("Sqrt", 2, B, R0, 6),
    ("Root", 0, A, ("5", "0"), 3), ("Root", 2, B, ("-3", "0"), 7), ("Root", 0, A, ("2.5", "0"), 4),
    ("Root", 0, B, ("1", "1"), 4), ("Root", 0, ("8", "0"), ("3", "0"), 1),
    ("Root", 0, ("-8", "0"), ("3", "0"), 0), ("Root", 1, ("-8", "0"), ("3", "0"), 1),
    ("Root", 2, ("-8", "0"), ("3", "0"), 2), ("Root", 0, ("16", "0"), ("-4", "0"), 6),
    ("Sin", 0, A, R0, 0), ("Sin", 1, ("30", "0.5"), R0, 0), ("Sin", 2, ("50", "-0.2"), R0, 0),
    ("Cos", 0, A, R0, 0), ("Cos", 1, ("30", "0.5"), R0, 0), ("Cos", 2, ("50", "-0.2"), R0, 0),
    ("Tan", 0, A, R0, 0), ("Tan", 1, ("30", "0.5"), R0, 0), ("Cot", 2, ("50", "-0.2"), R0, 0),
    ("Cot", 0, A, R0, 0), ("Sec", 1, ("30", "0.5"), R0, 0), ("Csc", 0, A, R0, 0),
    ("Sinh", 0, A, R0, 0), ("Sinh", 1, ("0.5", "30"), R0, 0), ("Sinh", 1, ("1", "0"), R0, 0),
    ("Cosh", 0, A, R0, 0), ("Cosh", 2, ("0.5", "30"), R0, 0), ("Tanh", 0, A, R0, 0),
    ("Tanh", 1, ("0.5", "30"), R0, 0), ("Coth", 0, A, R0, 0), ("Sech", 1, ("0.5", "30"), R0, 0),
    ("Csch", 0, A, R0, 0),
    ("ArcSin", 1, ("0.5", "0"), R0, 0), ("ArcSin", 1, ("0.5", "0"), R0, 1),
    ("ArcSin", 0, C, R0, 0), ("ArcSin", 0, C, R0, 3), ("ArcSin", 0, ("2", "0"), R0, 0),
    ("ArcSin", 2, ("1.5", "0.5"), R0, 1),
    ("ArcCos", 1, ("0.5", "0"), R0, 0), ("ArcCos", 0, C, R0, 1), ("ArcCos", 2, ("2", "0"), R0, 0),
    ("ArcTan", 0, A, R0, 0), ("ArcTan", 1, ("0.5", "0"), R0, 0), ("ArcTan", 2, ("2", "-1"), R0, 0),
    ("ArcCot", 0, A, R0, 0), ("ArcCot", 1, ("0.5", "0"), R0, 0),
    ("ArcSec", 0, ("2", "1"), R0, 0), ("ArcSec", 1, ("2", "0"), R0, 1),
    ("ArcCsc", 0, ("2", "1"), R0, 1), ("ArcCsc", 1, ("2", "0"), R0, 0),
    ("ArSinh", 0, A, R0, 0), ("ArSinh", 1, ("2", "0"), R0, 0), ("ArSinh", 1, ("2", "0"), R0, 1),
    ("ArCosh", 0, A, R0, 1), ("ArCosh", 1, ("2", "0"), R0, 0),
    ("ArTanh", 1, ("0.5", "0"), R0, 0), ("ArTanh", 0, C, R0, 0),
    ("ArCoth", 0, C, R0, 0), ("ArCoth", 2, ("2", "0"), R0, 0),
    ("ArSech", 0, A, R0, 0), ("ArSech", 1, ("0.5", "0"), R0, 1),
    ("ArCsch", 0, A, R0, 1), ("ArCsch", 2, ("2", "0"), R0, 0),
    ("Arg", 1, ("-1", "0"), R0, 0), ("Arg", 1, ("0", "1"), R0, 0), ("Arg", 0, ("0", "-1"), R0, 0),
    ("Arg", 1, ("-1", "-0.0001"), R0, 0), ("Arg", 2, ("3", "4"), R0, 0),
]


# Arithmetic of Complex values: (operation, z, w); PowN raises z to the whole w.
ARITHMETIC = [
    ("Mul", ("1", "2"), ("3", "4")), ("Div", ("1", "2"), ("3", "4")),
    ("Mul", ("-0.1", "0.7"), ("2.5", "-3.3")), ("Div", ("-0.1", "0.7"), ("2.5", "-3.3")),
    ("Add", ("-0.1", "0.7"), ("2.5", "-3.3")), ("Sub", ("-0.1", "0.7"), ("2.5", "-3.3")),
    ("Div", ("7", "0"), ("0", "3")), ("Abs", ("3", "4"), R0), ("Abs", ("-0.1", "0.7"), R0),
    ("PowN", ("0.5", "-1.5"), ("7", "0")), ("PowN", ("0.5", "-1.5"), ("-3", "0")),
    ("PowN", ("2", "0"), ("-1", "0")),
]
ARITHMETIC_OPS = {
    "Add": lambda z, w: z + w, "Sub": lambda z, w: z - w, "Mul": lambda z, w: z * w,
    "Div": lambda z, w: z / w, "Abs": lambda z, w: mpc(abs(z)),
    "PowN": lambda z, w: z ** int(w.real),
}


# Parts far smaller than the value's modulus, at 53 bits: (function, measure,
# z). The test wants each part to its own relative precision, which forms
# such as (exp(z) - exp(-z)) / 2 lose to cancellation; a zero part exactly 0.
SMALL_PARTS = [
    ("Sinh", 0, ("1e-20", "0")), ("Sinh", 0, ("-5.2e-7", "-2.3e-11")),
    ("Sin", 0, ("2.5e-17", "5e-15")), ("Cos", 0, ("1e-10", "1e-12")),
    ("Tanh", 2, ("1e-25", "0.5")), ("Tan", 0, ("1.5707963", "1e-12")),
    ("Ln", 0, ("1", "1e-20")), ("ArcTan", 0, ("5e-11", "-3.2e-15")),
    ("ArcSin", 0, ("-7.45e-19", "9.16e-18")), ("ArcSin", 2, ("2.36e-8", "4.4e-19")),
    ("ArcSin", 1, ("0.5", "0")), ("ArcCos", 0, ("0.25", "0")),
    ("ArTanh", 0, ("0.99999999999999999", "0")), ("ArCosh", 0, ("0.636", "-5.8e-11")),
    ("ArSinh", 0, ("1e-18", "1e-19")), ("Sqrt", 0, ("-1e-30", "1e-40")),
    ("ArcSec", 0, ("1.0000000001", "1e-15")),
]


def digits_to_bits(d):
    return 4 + int(mp.ceil(d * mp.log(10, 2)))


def read_part(t):
    """The part as Real::SetFromText reads it into a 53-bit value: a text of
    14 characters or more raises the precision to hold its digits."""
    bits = 53 if len(t) + 1 <= 14 else digits_to_bits(len(t) + 1)
    with mp.workprec(bits):
        return +mpf(t)


def relative_text(x):
    return "0" if x == 0 else mp.nstr(x, 30, min_fixed=-5, max_fixed=5)


def text(x):
    # Residues of the 60-digit working precision stand for exact zeros.
    if abs(x) < mpf(10) ** -40:
        return "0"
    return mp.nstr(x, DIGITS, min_fixed=-5, max_fixed=5)


def main():
    lines = ["// Generated by tools/gen_complex_expected.py from mpmath; do not edit.",
             "// function, angle measure, z (re, im), w (re, im), counter,",
             "// expected value (re, im), counter afterwards.",
             "inline const ComplexFunctionCase kComplexFunctionCases[] = {"]
    for name, m, z, w, k in CASES:
        zc = mpc(mpf(z[0]), mpf(z[1]))
        wc = mpc(mpf(w[0]), mpf(w[1]))
        value, after = FUNCTIONS[name](zc, wc, m, k)
        value = mpc(value)
        lines.append(f'    {{"{name}", {m}, "{z[0]}", "{z[1]}", "{w[0]}", "{w[1]}", {k}u, '
                     f'"{text(value.real)}", "{text(value.imag)}", {after}u}},')
    lines.append("};")
    lines.append("// Small parts at 53 bits: function, measure, z, w, counter, value, counter.")
    lines.append("inline const ComplexFunctionCase kComplexSmallPartCases[] = {")
    for name, m, z in SMALL_PARTS:
        zc = mpc(read_part(z[0]), read_part(z[1]))
        value = mpc(FUNCTIONS[name](zc, mpc(0), m, 0)[0])
        lines.append(f'    {{"{name}", {m}, "{z[0]}", "{z[1]}", "0", "0", 0u, '
                     f'"{relative_text(value.real)}", "{relative_text(value.imag)}", 0u}},')
    lines.append("};")
    lines.append("// operation, z (re, im), w (re, im), expected value (re, im).")
    lines.append("inline const ComplexArithmeticCase kComplexArithmeticCases[] = {")
    for name, z, w in ARITHMETIC:
        value = mpc(ARITHMETIC_OPS[name](mpc(mpf(z[0]), mpf(z[1])), mpc(mpf(w[0]), mpf(w[1]))))
        lines.append(f'    {{"{name}", "{z[0]}", "{z[1]}", "{w[0]}", "{w[1]}", '
                     f'"{text(value.real)}", "{text(value.imag)}"}},')
    lines.append("};")
    with open("tests/numbers/ComplexExpected.inc", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
