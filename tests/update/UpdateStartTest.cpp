/*
 * Checks the two places where the updater meets the user's settings: deciding whether a run
 * starts, and entering the files it brought. PrepareUpdateRun gets the settings and a fixed time,
 * and gives a configuration or nothing; when it gives one it also stores the time in LastUpdate.
 * RegisterNewValues then takes a run's outcome and changes the include lists. Each test makes a
 * ScopedUserConfig before it takes its SettingsRef.
 */
#include <gtest/gtest.h>

#include "platform/SystemFolders.h"
#include "settings/CSettings.h"
#include "settings/ScopedUserConfig.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"
#include "update/UpdateStart.h"

namespace tq {
namespace {

// Ten minutes into day 20000 since the epoch.
constexpr std::uint32_t kNow = 20'000u * 86'400u + 600u;

TEST(UpdateStart, AFreshInstallAsksNoServer) {
    test::ScopedUserConfig user;
    SettingsRef settings;
    EXPECT_EQ(settings->UpdateServer, u"");
    EXPECT_FALSE(PrepareUpdateRun(*settings, kNow));
    EXPECT_EQ(settings->LastUpdate, 0u);
}

struct StartCase {
    std::int32_t check;
    const char16_t* server;
    std::uint32_t last;
    bool starts;
};

// The first row lacks the closing slash, which the run's configuration must add. A last update in
// the future, 0xFFFFFFFF, does not block a start, while one 60 seconds ago, on the same day, does.
constexpr StartCase kStartCases[] = {
    {1, u"https://h", 0, true},     {1, u"https://h/", 0xFFFFFFFFu, true},
    {0, u"https://h/", 0, false},   {1, u"http://h/", 0, false},
    {1, u"file:///tmp/", 0, false}, {1, u"https://h/", kNow - 60, false},
};

class UpdateStartRowsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(UpdateStartRowsTest, StartsOnlyWhenOnAddressedAndDueAndMarksTheDay) {
    const StartCase& c = kStartCases[GetParam()];
    test::ScopedUserConfig user;
    SettingsRef settings;
    settings->CheckForUpdates = c.check;
    settings->UpdateServer = c.server;
    settings->LastUpdate = c.last;
    const auto config = PrepareUpdateRun(*settings, kNow);
    EXPECT_EQ(config.has_value(), c.starts) << Utf16ToUtf8(c.server);
    // The time is stored as soon as a run is prepared, before its result is known. A refused start
    // leaves the old value alone.
    EXPECT_EQ(settings->LastUpdate, c.starts ? kNow : c.last);
    if (config) {
        EXPECT_EQ(config->server, "https://h/");
        EXPECT_EQ(config->version, DataVersion());
        EXPECT_EQ(config->userData, *UserProgramDataFolder());
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, UpdateStartRowsTest, test::Rows(kStartCases),
                         test::RowNames(kStartCases, [](const StartCase& c) {
                             return "check " + std::to_string(c.check) + " " +
                                    Utf16ToUtf8(c.server) + " last " + std::to_string(c.last);
                         }));

// The two lists run in parallel, entry by entry. New files go in front, switched on with 1, and
// the user's own file keeps its 0 as it moves back.
TEST(UpdateStart, NewValuesGoToTheFrontInOrder) {
    test::ScopedUserConfig user;
    SettingsRef settings;
    const std::u16string values = settings->ValuesFolder + u"/";
    settings->IncludeFiles = {u"/mine/a.tqx"};
    settings->UseIncludeFiles = {0};
    UpdateOutcome outcome;
    outcome.newValues = {Utf16ToUtf8(values + u"Units/u.tqx"), Utf16ToUtf8(values + u"v.tqx")};
    RegisterNewValues(*settings, outcome);
    EXPECT_EQ(
        settings->IncludeFiles,
        (std::vector<std::u16string>{values + u"Units/u.tqx", values + u"v.tqx", u"/mine/a.tqx"}));
    EXPECT_EQ(settings->UseIncludeFiles, (std::vector<std::int32_t>{1, 1, 0}));
}

}  // namespace
}  // namespace tq
