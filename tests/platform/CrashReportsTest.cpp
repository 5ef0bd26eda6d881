// The crash report's name, told by the C library's calendar, and a second
// report in the same second kept beside the first.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/CrashReports.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Works out the expected stem by another route: the offset is added first and the sum is then
// broken down as UTC, so the time zone of the machine running the test plays no part. Time 0 with
// offset 0 gives "19700101-000000".
std::string LibraryName(std::time_t utc, long offset) {
    const std::time_t local = utc + offset;
    std::tm fields{};
    gmtime_r(&local, &fields);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &fields);
    return name;
}

struct NameCase {
    std::time_t utc;
    long offset;
};

// The offsets push times across calendar edges: 4102444799 plus 14 hours is 13:59:59 on 1 January
// 2100, so the name carries the next year. The last row has an offset of nine and a half hours,
// which whole-hour arithmetic would get wrong.
constexpr NameCase kNameCases[] = {
    {0, 0},
    {1781481600, 3600},       // a summer day, an hour east
    {1772323199, -5 * 3600},  // the day before 1 March, west of UTC
    {951782400, 0},           // 29 February 2000
    {4102444799, 14 * 3600},  // the last second of 2099, far east
    {1700000000, -(9 * 3600 + 1800)},
};

class CrashReportNameTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CrashReportNameTest, TheNameIsTheLocalDateAndTime) {
    const NameCase& c = kNameCases[GetParam()];
    char name[kCrashReportNameSize];
    // The first report of a second bears no number; later ones add theirs before the extension.
    FormatCrashReportName(name, sizeof name, c.utc, c.offset, 1);
    EXPECT_EQ(std::string(name), LibraryName(c.utc, c.offset) + ".dmp") << c.utc;
    FormatCrashReportName(name, sizeof name, c.utc, c.offset, 3);
    EXPECT_EQ(std::string(name), LibraryName(c.utc, c.offset) + "-3.dmp") << c.utc;
}

INSTANTIATE_TEST_SUITE_P(Times, CrashReportNameTest, test::Rows(kNameCases),
                         test::RowNames(kNameCases, [](const NameCase& c) {
                             return std::to_string(c.utc) + " " + std::to_string(c.offset);
                         }));

TEST(CrashReportsTest, ReportsOfOneSecondAreKeptSideBySideAndPrivate) {
    test::TempDir dir;
    const std::time_t when = 1781481600;
    const int first = CreateCrashReportFile(dir.Path().c_str(), when, 0);
    // The same folder and second again: the name is taken, so this call has to move on to "-2" and
    // leave the first file alone.
    const int second = CreateCrashReportFile(dir.Path().c_str(), when, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // The descriptors belong to the caller, who has to close them.
    close(first);
    close(second);
    const std::string stem = LibraryName(when, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / (stem + ".dmp")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / (stem + "-2.dmp")));
    struct stat status {};
    ASSERT_EQ(stat((dir.Path() / (stem + ".dmp")).c_str(), &status), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A missing folder is reported as -1.
    EXPECT_EQ(CreateCrashReportFile((dir.Path() / "missing").c_str(), when, 0), -1);
}

}  // namespace
}  // namespace tq
