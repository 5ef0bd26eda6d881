#include "platform/StringRoutines.h"

#include <unistd.h>

#include <cstdlib>

namespace tq {

namespace {

constexpr std::string_view kVariable = "GLIBC_TUNABLES";
constexpr std::string_view kHwcaps = "glibc.cpu.hwcaps";
constexpr std::string_view kWithoutAvx512 = "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW";

}  // namespace

std::optional<std::string> TunablesWithoutAvx512(std::optional<std::string_view> current) {
    if (!current || current->empty())
        return std::string(kWithoutAvx512);
    if (current->find(kHwcaps) != std::string_view::npos)
        return std::nullopt;
    return std::string(*current) + ":" + std::string(kWithoutAvx512);
}

void RestartWithAvx2StringRoutines(char** argv) {
#if defined(__x86_64__)
    // Valgrind shows no AVX-512, so a program under it is not started anew
    // outside it.
    if (!__builtin_cpu_supports("avx512vl") || argv == nullptr || argv[0] == nullptr)
        return;
    const std::string variable(kVariable);
    const char* set = std::getenv(variable.c_str());
    const std::optional<std::string> current = set ? std::optional<std::string>(set) : std::nullopt;
    const std::optional<std::string> tunables =
        TunablesWithoutAvx512(current ? std::optional<std::string_view>(*current) : std::nullopt);
    if (!tunables || setenv(variable.c_str(), tunables->c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    if (current)
        setenv(variable.c_str(), current->c_str(), 1);
    else
        unsetenv(variable.c_str());
#else
    (void)argv;
#endif
}

}  // namespace tq
