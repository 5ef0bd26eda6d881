#!/usr/bin/python3
"""Writes tests/e2e/TripExpected.inc: the trip of the installed program's
end-to-end test, 3/4 h at 80 km/h, in miles, as Debian's `units` gives it
to 15 significant digits, so that the digits the program shows are checked
against a value it did not compute. Run once from the repository root; the
output is committed."""

import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "e2e" / "TripExpected.inc"
# In `units` h is Planck's constant: the hour is spelled out; 3|4 is the
# fraction as one number.
EXPRESSION = "3|4 hour * 80 km/hour"
UNIT = "mile"


def main():
    value = subprocess.run(
        ["units", "-t", "-o", "%.15g", "--", EXPRESSION, UNIT],
        capture_output=True, text=True, check=True, env={"LC_ALL": "C"},
    ).stdout.strip()
    float(value)
    OUT.write_text(
        "// Written by tools/gen_e2e_expected.py from Debian's `units`; do not edit.\n"
        f"// units -t -o %.15g '{EXPRESSION}' {UNIT}\n"
        f'constexpr char kTripInMiles[] = "{value}";\n'
    )


if __name__ == "__main__":
    main()
