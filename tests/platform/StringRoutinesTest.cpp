/*
 * Checks what value the glibc tunables should get to switch the AVX-512 features off, given the
 * current value or none.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/StringRoutines.h"

namespace tq {
namespace {

TEST(StringRoutinesTest, TheAvx512FeaturesAreTakenOutOnceAndAChoiceMadeBeforeIsKept) {
    const std::string ours = "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW";
    struct Case {
        const char* current;
        // No value means the setting is to be left alone; otherwise this is the complete new text,
        // with existing tunables kept in front after a colon.
        std::optional<std::string> wanted;
    } cases[] = {
        {nullptr, ours},
        {"", ours},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:" + ours},
        // The user's own choice of features, and a start that did this.
        {"glibc.cpu.hwcaps=-AVX2", std::nullopt},
        {"glibc.malloc.check=3:glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TunablesWithoutAvx512(c.current), c.wanted) << (c.current ? c.current : "none");
}

}  // namespace
}  // namespace tq
