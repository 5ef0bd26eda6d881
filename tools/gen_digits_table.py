#!/usr/bin/python3
"""Writes the differential tables of what a result shows, against mpmath's
correctly rounded digits: the Real table (digits_table_real.py), the Complex
one (digits_table_complex.py), the angle-measure ones
(digits_table_angles.py) and the loops' (digits_table_loops.py).

    tools/gen_digits_table.py inc            -> tests/formula/tree/DisplayedDigitsExpected.inc
    tools/gen_digits_table.py tsv N [SEED]   -> build/digits_table.tsv (N expressions,
                                                with the fast-change shapes too)
    tools/gen_digits_table.py tsv-complex N [SEED]
                                             -> build/digits_table_complex.tsv (N Complex
                                                expressions in every angle measure)
    tools/gen_digits_table.py tsv-loops N [SEED]
                                             -> build/digits_table_loops.tsv (N integrals,
                                                sums and products of small bodies)
    tools/gen_digits_table.py tsv-angles N [SEED]
                                             -> build/digits_table_angles.tsv and
                                                build/digits_table_angles_complex.tsv (N
                                                texts in radians, degrees and grads, as Real
                                                and Complex)

Run from the repository root. The .inc is committed; the large table is not
(about 25 MB for 100,000 expressions): the seed makes it again."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# First: it sets up mpmath for every table.
import digits_table_real as real  # noqa: E402


def main():
    jobs = int(os.environ.get("GEN_JOBS", "3"))
    seed = sys.argv[3] if len(sys.argv) > 3 else "survey"
    if len(sys.argv) >= 2 and sys.argv[1] == "inc":
        real.write_inc()
    elif len(sys.argv) >= 3 and sys.argv[1] == "tsv-complex":
        import digits_table_complex

        os.makedirs("build", exist_ok=True)
        path = os.path.join("build", "digits_table_complex.tsv")
        digits_table_complex.write_tsv(path, int(sys.argv[2]), seed, jobs)
        print("wrote", path)
    elif len(sys.argv) >= 3 and sys.argv[1] == "tsv-loops":
        import digits_table_loops

        os.makedirs("build", exist_ok=True)
        path = os.path.join("build", "digits_table_loops.tsv")
        digits_table_loops.write_tsv(path, int(sys.argv[2]), seed, jobs)
        print("wrote", path)
    elif len(sys.argv) >= 3 and sys.argv[1] == "tsv-angles":
        import digits_table_angles

        os.makedirs("build", exist_ok=True)
        paths = [os.path.join("build", name) for name in
                 ("digits_table_angles.tsv", "digits_table_angles_complex.tsv")]
        digits_table_angles.write_tsv(*paths, int(sys.argv[2]), seed, jobs)
        print("wrote", *paths)
    elif len(sys.argv) >= 3 and sys.argv[1] == "tsv":
        real.write_tsv(int(sys.argv[2]), seed)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
