#!/usr/bin/python3
"""Writes tests/units_ui/UnitsExpected.inc: the values of the units the unit
interface's tests define and of the conversions they check, computed with
Debian's `units` program, so that the tests do not take them from the
engine. Run once from the repository root; the output is committed."""

import subprocess

# (C++ name, what `units` converts, into what)
CASES = [
    ("kKmInM", "km", "m"),
    ("kHourInS", "hour", "s"),
    ("kKnotInMPerHour", "knot", "m/hour"),
    ("kMileInM", "mile", "m"),
    ("kKmInMiles", "1 km", "mile"),
    ("kKmSquaredInM2", "km^2", "m^2"),
    ("kKnotSquaredInM2PerS2", "knot^2", "m^2/s^2"),
    ("kKmPerHourSquaredInM2PerS2", "(km/hour)^2", "m^2/s^2"),
    ("k20MPerSInKmPerHour", "20 m/s", "km/hour"),
    ("kKmInNauticalMiles", "1 km", "nauticalmile"),
]


def convert(have, want):
    out = subprocess.run(["units", "-t", "-d", "15", have, want], check=True,
                         capture_output=True, text=True).stdout.strip()
    float(out)
    return out


def main():
    lines = ["// Written by tools/gen_unit_forms_expected.py from Debian's `units`; do not edit.",
             ""]
    for name, have, want in CASES:
        lines.append(f'inline constexpr const char* {name} = "{convert(have, want)}";')
    with open("tests/units_ui/UnitsExpected.inc", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
