#!/usr/bin/python3
"""Writes tests/e2e/DisplayUnitsExpected.inc: the values the display test
expects of the units a new user types, computed with Debian's `units`
program, so that the test does not take them from the engine. Run once from
the repository root; the output is committed."""

import subprocess

# (C++ name, what `units` converts, into what)
CASES = [
    ("kFiveKmPerHourInKmPerHour", "5 km/hour", "km/hour"),
    ("kLightSecondInM", "c * 1 s", "m"),
    ("kFootInM", "1 ft", "m"),
]


def convert(have, want):
    out = subprocess.run(["units", "-t", "-d", "15", have, want], check=True,
                         capture_output=True, text=True).stdout.strip()
    float(out)
    return out


def main():
    lines = ["// Written by tools/gen_display_units_expected.py from Debian's `units`; do not edit.",
             ""]
    for name, have, want in CASES:
        lines.append(f'inline constexpr const char* {name} = "{convert(have, want)}";')
    with open("tests/e2e/DisplayUnitsExpected.inc", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
