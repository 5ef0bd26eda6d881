// The desktop opener's URL: one argument whatever the target holds.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/OpenExternal.h"

namespace tq {
namespace {

TEST(ExternalUrlTest, TheTargetBecomesOneUrlWhateverItHolds) {
    // A target that already has a scheme passes unchanged; a plain path becomes a file URL with
    // its blanks encoded.
    EXPECT_EQ(ExternalUrl(u"https://tarquil.example.org/help/"),
              u"https://tarquil.example.org/help/");
    EXPECT_EQ(ExternalUrl(u"mailto:support@tarquil.example.org"),
              u"mailto:support@tarquil.example.org");
    EXPECT_EQ(ExternalUrl(u"/tmp/a b.html"), u"file:///tmp/a%20b.html");
    // Shell characters stay characters of one file's name.
    EXPECT_EQ(ExternalUrl(u"/tmp/x\"; rm -f y"), u"file:///tmp/x%22;%20rm%20-f%20y");
    // The middle depends on the folder the test runs in, so only the start and the end are
    // compared.
    const std::u16string relative = ExternalUrl(u"help/index.html");
    EXPECT_EQ(relative.rfind(u"file:///", 0), 0u);
    EXPECT_NE(relative.find(u"/help/index.html"), std::u16string::npos);
    EXPECT_EQ(ExternalUrl(u""), u"");
    EXPECT_FALSE(OpenExternal(u"")) << "nothing to open";
}

TEST(ExternalUrlTest, AnInstalledOpenerTakesTheTargetAndIsPutBack) {
    std::u16string seen;
    {
        // The target is copied into a string, since the view need not outlast the call. The inner
        // block ends the replacement's life before the result is checked.
        ScopedExternalOpener fake([&](std::u16string_view target) {
            seen = target;
            return false;
        });
        EXPECT_FALSE(OpenExternal(u"x y")) << "its refusal is the answer";
    }
    EXPECT_EQ(seen, u"x y");
}

}  // namespace
}  // namespace tq
