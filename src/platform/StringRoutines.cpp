#include "platform/StringRoutines.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tq {

namespace {

constexpr const char* kVariable = "GLIBC_TUNABLES";
constexpr std::string_view kHwcaps = "glibc.cpu.hwcaps";
constexpr std::string_view kWithoutAvx512 = "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW";

}  // namespace

std::optional<std::string> TunablesWithoutAvx512(const char* current) {
    const std::string_view set = current ? current : "";
    if (set.empty())
        return std::string(kWithoutAvx512);
    if (set.find(kHwcaps) != std::string_view::npos)
        return std::nullopt;
    return std::string(set) + ":" + std::string(kWithoutAvx512);
}

void RestartWithAvx2StringRoutines(char** argv) {
#if defined(__x86_64__)
    // Valgrind shows no AVX-512, so a program under it is not started anew
    // outside it.
    if (!__builtin_cpu_supports("avx512vl") || argv == nullptr || argv[0] == nullptr)
        return;
    // Kept apart: setting the variable may free the text getenv gave.
    const char* set = std::getenv(kVariable);
    const std::optional<std::string> current = set ? std::optional<std::string>(set) : std::nullopt;
    const std::optional<std::string> tunables = TunablesWithoutAvx512(set);
    if (!tunables || setenv(kVariable, tunables->c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    if (current)
        setenv(kVariable, current->c_str(), 1);
    else
        unsetenv(kVariable);
#else
    (void)argv;
#endif
}

}  // namespace tq
