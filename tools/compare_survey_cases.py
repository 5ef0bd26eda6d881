#!/usr/bin/python3
"""Compares what two builds' results show, row by row, from the cases files
of the digits survey run on the same table:

    digits_survey TABLE.tsv 0 before.tsv     # with one build
    digits_survey TABLE.tsv 0 after.tsv      # with the other
    tools/compare_survey_cases.py before.tsv after.tsv

Prints the rows compared per digits count (those the survey's tallies left
out apart), the number whose shown text changed and each of them; exits 1
where any did, 2 where the files are not of the same table."""

import sys
from collections import Counter

# Fields of a cases row: text, digits, shape, on us, off us, right without
# the check, evaluated again, shown.
TEXT, DIGITS, SHAPE, ON, SHOWN = 0, 1, 2, 3, 7


def read(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("#"):
                continue
            field = line.rstrip("\n").split("\t")
            if len(field) <= SHOWN:
                sys.exit(f"{path}:{number}: no shown text (a survey older than the column?)")
            rows.append(field)
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    before, after = read(sys.argv[1]), read(sys.argv[2])
    if len(before) != len(after):
        print(f"{len(before)} rows before, {len(after)} after: not the same table")
        sys.exit(2)
    compared = Counter()
    changed = Counter()
    differences = []
    for b, a in zip(before, after):
        if b[:SHAPE + 1] != a[:SHAPE + 1]:
            print(f"rows differ in text: {b[TEXT]} at {b[DIGITS]} / {a[TEXT]} at {a[DIGITS]}")
            sys.exit(2)
        key = (int(b[DIGITS]), "left out" if b[ON] == "-" else "compared")
        compared[key] += 1
        if b[SHOWN] != a[SHOWN]:
            changed[key] += 1
            differences.append(b[:SHAPE + 1] + [b[SHOWN], a[SHOWN]])
    for key in sorted(compared):
        print(f"{key[0]:4d} digits, {key[1]:8s}: {compared[key]:7d} rows, {changed[key]} changed")
    print(f"total: {sum(compared.values())} rows, {len(differences)} changed")
    for text, digits, shape, b, a in differences:
        print(f"\n{text}  ({digits} digits, {shape})\n  before: {b}\n  after:  {a}")
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
