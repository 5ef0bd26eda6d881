#!/usr/bin/env python3
"""Writes the seed corpora of the formula fuzz targets: real formulas in the
byte forms that fuzz/CraftedTreeFuzzer.cpp and fuzz/EditSequenceFuzzer.cpp
read. Run once from the repository root; the seeds are committed."""

import pathlib

# Indices into fuzz::kNodeKinds and fuzz::kInsertKinds (FormulaSession.h).
KIND = {name: i for i, name in enumerate(
    "root row symbol plus minus mult comma open close string edit text div pow sub "
    "sqrt nth fact mod coll unif log integral diff pic assign measure sum prod".split())}
INSERT = {name: i for i, name in enumerate(
    "plus minus mult comma open close text div pow sub sqrt nth fact mod log integral "
    "diff pic assign measure sum prod".split())}
# Indices into kTyped (EditSequenceFuzzer.cpp).
TYPED = "xy120.,"
# Steps of EditSequenceFuzzer.cpp.
TYPE, INS, DEL_BACK, DEL_FWD, NEXT, PREV, JUMP, UNDO, REDO = range(9)


def leaf(kind, text=""):
    """A node without children of its own: kind byte, level, flags, text."""
    out = [KIND[kind], 0, 0x08 if text else 0]
    if text:
        out += [len(text)] + [ord(c) for c in text]
    return out


def node(kind, rows):
    """A structure: kind byte, level, flags, then each row's count and children."""
    out = [KIND[kind], 0, 0]
    for row in rows:
        out += [len(row)] + [b for child in row for b in child]
    return out


def formula(elements):
    # Root (any byte not a multiple of 16), its flags, its one row.
    return bytes([1, 0, len(elements)] + [b for e in elements for b in e])


CRAFTED = {
    "sum-of-names": formula([leaf("edit", "a"), leaf("plus"), leaf("edit", "b")]),
    "brackets": formula([leaf("open"), leaf("edit", "x"), leaf("minus"), leaf("edit", "1"),
                         leaf("close"), leaf("mult"), leaf("edit", "2")]),
    "fraction": formula([node("div", [[leaf("edit", "x")], [leaf("edit", "y")]])]),
    "power": formula([node("pow", [[leaf("edit", "a")], [leaf("edit", "2")]])]),
    "subscript": formula([node("sub", [[leaf("edit", "ff")], [leaf("edit", "16")]])]),
    "roots": formula([node("sqrt", [[leaf("edit", "z")]]), leaf("plus"),
                      node("nth", [[leaf("edit", "3")], [leaf("edit", "w")]])]),
    "factorial-modulus": formula([node("fact", [[leaf("edit", "n")]]), leaf("minus"),
                                  node("mod", [[leaf("edit", "m")]])]),
    "free-text": formula([leaf("text", "note"), leaf("edit", "x")]),
    "comma-list": formula([leaf("edit", "f"), leaf("open"), leaf("edit", "1"), leaf("comma"),
                           leaf("edit", "2"), leaf("close")]),
}

EDITS = {
    "x-plus-1": [TYPE, 0, INS, INSERT["plus"], TYPE, 2],
    "bracketed-product": [INS, INSERT["open"], TYPE, 0, INS, INSERT["plus"], TYPE, 1,
                          INS, INSERT["close"], INS, INSERT["mult"], TYPE, 3],
    "fraction": [TYPE, 0, INS, INSERT["div"], TYPE, 1, INS, INSERT["minus"], TYPE, 2],
    "root-and-power": [INS, INSERT["sqrt"], TYPE, 3, NEXT, 1, INS, INSERT["pow"], TYPE, 3],
    "definition": [TYPE, 0, INS, INSERT["assign"], TYPE, 3, TYPE, 5, TYPE, 2],
    "sum": [INS, INSERT["sum"], TYPE, 0, NEXT, 2, TYPE, 2],
    "undo-redo": [TYPE, 0, TYPE, 1, UNDO, 0, REDO, 0, DEL_BACK, 0, UNDO, 0],
    "integral": [INS, INSERT["integral"], TYPE, 0, JUMP, 3, TYPE, 2, PREV, 2, DEL_FWD, 0],
}

for target, seeds in (("formula_crafted_trees", CRAFTED), ("formula_crafted_sweep", CRAFTED),
                      ("formula_edit_sequences", EDITS)):
    folder = pathlib.Path("fuzz/corpus") / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(bytes(data))
