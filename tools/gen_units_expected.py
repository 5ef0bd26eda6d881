#!/usr/bin/python3
"""Writes tests/formula/window/ShippedValuesExpected.inc: for every unit and
constant of the shipped values documents (data/values/**/*.txt), its value in
the SI base units as Debian's `units` gives it, so that the check of the
shipped documents takes no value from the program itself.

The name comes from the table line (the text before "~" or ":=", before a
first alias, or the name of a head "unit(name, Category)"); the reference expression is the line's `ref=` note, else the
name; `digits=N` lowers the digits the check asks for. A reference value whose
shortest decimal has at most 12 significant digits, on a line that asks for
all 15, is taken as exact (a double computed by a division that does not end
rarely prints that short): the check then asks the Rational value to equal
it. Run once from the repository root; the output is
committed."""

import decimal
import pathlib
import re
import subprocess

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLES = ROOT / "data" / "values"
OUT = ROOT / "tests" / "formula" / "window" / "ShippedValuesExpected.inc"
# `units` treats angles as numbers; the engine keeps rad and sr as units.
DIMENSIONLESS = {"radian", "sr"}


def reference(expression):
    """The value and the base units `units` gives for the expression."""
    out = subprocess.run(
        ["units", "-t", "-o", "%.17g", "--", "1 " + expression],
        capture_output=True, text=True, check=True, env={"LC_ALL": "C"},
    ).stdout.strip()
    if not out or "Unknown" in out or "error" in out.lower():
        raise SystemExit(f"units cannot evaluate {expression!r}: {out}")
    tokens = out.split()
    value = float(tokens[0])
    powers = {}
    sign = 1
    for token in tokens[1:]:
        if token == "/":
            sign = -1
            continue
        name, _, power = token.partition("^")
        if name in DIMENSIONLESS:
            continue
        powers[name] = powers.get(name, 0) + sign * int(power or 1)
    return value, powers


def exact_decimal(value):
    """The shortest decimal of the double, without an exponent, and whether
    it is short enough to be taken as exact."""
    text = repr(value)
    digits = len(decimal.Decimal(text).as_tuple().digits)
    plain = format(decimal.Decimal(text), "f")
    return plain, digits <= 12


def entries():
    for table in sorted(TABLES.rglob("*.txt")):
        for number, line in enumerate(table.read_text().splitlines(), 1):
            formula, _, note = line.partition("#")
            formula = formula.strip()
            if not formula:
                continue
            head = re.split(r"~|:=", formula, maxsplit=1)[0].strip()
            # "unit(name, Category)" files a unit under a category.
            filed = re.fullmatch(r"\w+\(\s*(\w+)\s*,\s*\w+\s*\)", head)
            name = filed.group(1) if filed else head.split(",")[0].strip()
            ref = re.search(r"\bref=(\S+)", note)
            digits = re.search(r"\bdigits=(\d+)", note)
            where = f"{table.relative_to(ROOT)}:{number}"
            yield name, ref.group(1) if ref else name, int(digits.group(1)) if digits else 15, where


def main():
    lines = [
        "// Written by tools/gen_units_expected.py from the tables of data/values and",
        "// Debian's `units`; do not edit.",
        "// name, reference value, its base units, significant digits, exact",
    ]
    for name, ref, digits, where in entries():
        value, powers = reference(ref)
        plain, exact = exact_decimal(value)
        exact = exact and digits == 15
        units = " ".join(f"{u}^{p}" for u, p in sorted(powers.items()) if p)
        lines.append(
            f'{{u"{name}", "{plain}", "{units}", {digits}, {"true" if exact else "false"}}},'
            f"  // {where}: units {ref}"
        )
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
