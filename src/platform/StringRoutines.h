#pragma once
// Where the CPU offers AVX-512, glibc picks its AVX-512 string routines. On
// the virtual Xeons we measured, their short copies (GMP's and MPFR's limbs
// among them) stalled a short evaluation for 40 % of its time: `sqrt(2)`
// took 1.5 µs, 0.87 µs with glibc's AVX2 routines. glibc takes its choice
// from the environment at start only, so a program that wants the AVX2
// routines starts itself again, once, with them chosen.

#include <optional>
#include <string>

namespace tq {

// The glibc tunables to start again with: the current ones (null when none
// are set) with the AVX-512 features taken out of glibc's choice; none when
// the current ones already say what glibc may use (the user's choice, or a
// start that did this).
std::optional<std::string> TunablesWithoutAvx512(const char* current);

// Starts the program again with those tunables where the CPU offers
// AVX-512 and none are set yet; returns when nothing needs doing or the new
// start failed, the environment as it was. Call first in main, before any
// thread or open file.
void RestartWithAvx2StringRoutines(char** argv);

}  // namespace tq
