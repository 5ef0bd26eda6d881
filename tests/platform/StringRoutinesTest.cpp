#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/StringRoutines.h"

namespace tq {
namespace {

TEST(StringRoutinesTest, TheAvx512FeaturesAreTakenOutOnceAndAChoiceMadeBeforeIsKept) {
    const std::string ours = "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW";
    struct Case {
        std::optional<std::string> current;
        std::optional<std::string> wanted;
    } cases[] = {
        {std::nullopt, ours},
        {"", ours},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:" + ours},
        // The user's own choice of features, and a start that did this.
        {"glibc.cpu.hwcaps=-AVX2", std::nullopt},
        {"glibc.malloc.check=3:" + ours, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string_view> current =
            c.current ? std::optional<std::string_view>(*c.current) : std::nullopt;
        EXPECT_EQ(TunablesWithoutAvx512(current), c.wanted) << c.current.value_or("none");
    }
}

}  // namespace
}  // namespace tq
