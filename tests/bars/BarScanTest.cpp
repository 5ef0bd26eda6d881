// What the tasks and user-symbols bars list of their folders: the task
// variants by file name, the order of names, the merging of the user's and
// the install folder's, and folders no listing may trip over.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "bar_listing/TaskCatalogue.h"
#include "bar_listing/UserSymbolCatalogue.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// The caption the scans are told to give a variant whose file name has no suffix.
constexpr char16_t kDefault[] = u"Default";

// Creates the parent folders too, so a test can name a deep path at once. The content is
// arbitrary; these tests look only at names and places.
void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

std::u16string Wide(const fs::path& path) {
    return path.u16string();
}

// Per task of the one sub-category: name, then each caption and file name.
std::vector<std::vector<std::u16string>> Tasks(const TaskCatalogue& catalogue) {
    std::vector<std::vector<std::u16string>> out;
    // A catalogue of another shape yields no rows, so the comparison in the test fails instead of
    // front() being called on an empty list.
    if (catalogue.size() != 1 || catalogue.begin()->second.size() != 1)
        return out;
    for (const TaskRecord& task : catalogue.begin()->second.front().tasks) {
        std::vector<std::u16string> row{task.name};
        // The loop below indexes both lists with one counter, so they must run in parallel.
        EXPECT_EQ(task.variantCaptions.size(), task.variantPaths.size());
        EXPECT_EQ(task.chosenVariant, -1);
        for (std::size_t i = 0; i < task.variantCaptions.size(); ++i) {
            row.push_back(task.variantCaptions[i]);
            // Only the file name is kept, because the temporary folder's path is not known to the
            // expected rows.
            row.push_back(fs::path(task.variantPaths[i]).filename().u16string());
        }
        out.push_back(row);
    }
    return out;
}

// Gives each test a temporary folder of its own, so that files made by one cannot show up in
// another's listing.
class BarScanTest : public ::testing::Test {
protected:
    TaskCatalogue ScanTasksHere() { return ScanTasks({dir_.Path()}, kDefault); }
    test::TempDir dir_;
};

// Each task's caption, then its variants' captions and files.
using TaskRows = std::vector<std::vector<std::u16string>>;
struct TitlesCase {
    const char* what;
    std::vector<const char*> files;
    TaskRows tasks;
};
// Variants are expected in the order of their file names, not with the default first:
// "Motion.fast.tqx" precedes "Motion.tqx" because "f" sorts before "t", while "a.tqx" precedes
// "a.z.tqx". For "a.b.c.tqx" the extension goes first, then the last full stop parts task "a.b"
// from variant "c". "Rate.Default.tqx" sorts before "Rate.tqx" and so claims the caption Default;
// the second file is dropped.
const TitlesCase kTitlesCases[] = {
    {"a default and a suffixed variant",
     {"Motion.tqx", "Motion.fast.tqx"},
     {{u"Motion", u"fast", u"Motion.fast.tqx", kDefault, u"Motion.tqx"}}},
    {"no default",
     {"Area.circle.tqx", "Area.square.tqx"},
     {{u"Area", u"circle", u"Area.circle.tqx", u"square", u"Area.square.tqx"}}},
    {"the last full stop splits", {"a.b.c.tqx"}, {{u"a.b", u"c", u"a.b.c.tqx"}}},
    {"a repeated caption is ignored",
     {"Rate.Default.tqx", "Rate.tqx"},
     {{u"Rate", kDefault, u"Rate.Default.tqx"}}},
    {"only documents, by their extension in any case",
     {"Notes.txt", "Upper.TQX", "x.tqx.bak", "Work.tqx", "Work.Fast.Tqx"},
     {{u"Upper", kDefault, u"Upper.TQX"},
      {u"Work", u"Fast", u"Work.Fast.Tqx", kDefault, u"Work.tqx"}}},
    {"tasks in the order of their first file",
     {"b.tqx", "B.tqx", "a.z.tqx", "a.tqx"},
     {{u"B", kDefault, u"B.tqx"},
      {u"a", kDefault, u"a.tqx", u"z", u"a.z.tqx"},
      {u"b", kDefault, u"b.tqx"}}},
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TaskTitlesTest : public BarScanTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TaskTitlesTest, FileTitlesFormTasksAndTheirVariants) {
    const TitlesCase& c = kTitlesCases[GetParam()];
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_.Path() / "Cat");
    // The files go two folders deep, category and sub-category, which is the shape that Tasks()
    // unpacks.
    for (const char* file : c.files)
        Touch(dir_.Path() / "Cat" / "Sub" / file);
    EXPECT_EQ(Tasks(ScanTasksHere()), c.tasks);
}

INSTANTIATE_TEST_SUITE_P(Files, TaskTitlesTest, test::Rows(kTitlesCases),
                         test::RowNames(kTitlesCases,
                                        [](const TitlesCase& c) { return std::string(c.what); }));

// Code-unit order puts "Physics" before "algebra", since "P" is 0x50 and "a" is 0x61. Chemistry
// has no document and must vanish whole, while Physics loses only its sub-folders without one.
TEST_F(BarScanTest, CategoriesInCodeUnitOrderWithoutEmptyOnes) {
    Touch(dir_.Path() / "algebra" / "Linear" / "x.tqx");
    Touch(dir_.Path() / "Physics" / "Motion" / "y.tqx");
    Touch(dir_.Path() / "Physics" / "Empty" / "readme.txt");
    fs::create_directories(dir_.Path() / "Physics" / "Bare");
    Touch(dir_.Path() / "Chemistry" / "Notes" / "readme.txt");
    // Documents directly in the root or in a category lie at the wrong depth for a task and must
    // not be listed.
    Touch(dir_.Path() / "Loose.tqx");
    Touch(dir_.Path() / "Physics" / "Loose.tqx");

    const TaskCatalogue catalogue = ScanTasksHere();

    std::vector<std::u16string> categories;
    for (const auto& entry : catalogue)
        categories.push_back(entry.first);
    EXPECT_EQ(categories, (std::vector<std::u16string>{u"Physics", u"algebra"}));
    ASSERT_EQ(catalogue.at(u"Physics").size(), 1u);
    EXPECT_EQ(catalogue.at(u"Physics").front().name, u"Motion");
}

// Neither a folder that does not exist nor an empty list of folders may throw or produce an entry.
TEST_F(BarScanTest, AMissingFolderListsNothing) {
    EXPECT_TRUE(ScanTasks({dir_.Path() / "none"}, kDefault).empty());
    EXPECT_TRUE(ScanUserSymbols({dir_.Path() / "none"}).empty());
    EXPECT_TRUE(ScanTasks({}, kDefault).empty());
}

// The user's folder is passed first, and a file at the same relative path hides the shipped one.
// Both scans read the same tree at different depths: tasks need category and sub-category, symbols
// just one folder. Constants therefore gives no task category, and Physics and Algebra give no
// symbols.
TEST_F(BarScanTest, TheUsersFilesTakeTheShippedOnesPlaces) {
    const fs::path user = dir_.Path() / "user";
    const fs::path shipped = dir_.Path() / "shipped";
    Touch(user / "Physics" / "Motion" / "Motion.tqx");
    Touch(shipped / "Physics" / "Motion" / "Motion.tqx");
    Touch(shipped / "Physics" / "Motion" / "Motion.fast.tqx");
    Touch(shipped / "Algebra" / "Roots" / "Quadratic.tqx");
    Touch(user / "Constants" / "Mine.tqx");
    Touch(shipped / "Constants" / "Physical.tqx");
    Touch(shipped / "Constants" / "Mine.tqx");

    const TaskCatalogue tasks = ScanTasks({user, shipped}, kDefault);
    ASSERT_EQ(tasks.size(), 2u);
    const TaskRecord& motion = tasks.at(u"Physics").front().tasks.front();
    // The merged variants are ordered by file name, not by source folder, so the shipped
    // "Motion.fast.tqx" comes before the user's "Motion.tqx".
    EXPECT_EQ(motion.variantPaths,
              (std::vector<std::u16string>{Wide(shipped / "Physics" / "Motion" / "Motion.fast.tqx"),
                                           Wide(user / "Physics" / "Motion" / "Motion.tqx")}));

    const UserSymbolCatalogue values = ScanUserSymbols({user, shipped});
    ASSERT_EQ(values.size(), 1u);
    const std::vector<UserSymbolFile> expected{
        {Wide(user / "Constants" / "Mine.tqx"), u"Mine"},
        {Wide(shipped / "Constants" / "Physical.tqx"), u"Physical"}};
    ASSERT_EQ(values.at(u"Constants").size(), 2u);
    // The path shows which folder won: "Mine" exists in both and must come from the user's.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(values.at(u"Constants")[i].path, expected[i].path);
        EXPECT_EQ(values.at(u"Constants")[i].title, expected[i].title);
    }
}

// Unlike the task scan, this one takes files of other extensions and of none; the title is the
// name without its extension. The loose file in the root and the folder without files leave no
// trace.
TEST_F(BarScanTest, ValueDocumentsOfAnyExtensionAreListed) {
    Touch(dir_.Path() / "Physics" / "constants.tqx");
    Touch(dir_.Path() / "Physics" / "readme.txt");
    Touch(dir_.Path() / "Physics" / "noextension");
    fs::create_directories(dir_.Path() / "Empty");
    Touch(dir_.Path() / "loose.tqx");

    const UserSymbolCatalogue catalogue = ScanUserSymbols({dir_.Path()});

    ASSERT_EQ(catalogue.size(), 1u);
    std::vector<std::u16string> titles;
    for (const UserSymbolFile& file : catalogue.at(u"Physics"))
        titles.push_back(file.title);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"constants", u"noextension", u"readme"}));
}

// Sets up one obstacle of each kind beside a good file and expects the scan to go on past it. Only
// Good, the link to it and the unreadable Locked may remain.
TEST_F(BarScanTest, WhatCannotBeListedIsSkipped) {
    const fs::path sub = dir_.Path() / "Odd" / "Sub";
    Touch(sub / "Good.tqx");
    Touch(sub / ".Hidden.tqx");
    // What a killed save of Good.tqx leaves until the next save.
    Touch(sub / ".Good.tqx.tmp-1234567890");
    fs::create_directories(dir_.Path() / ".hidden" / "Sub");
    Touch(dir_.Path() / ".hidden" / "Sub" / "x.tqx");
    Touch(sub / "Line\nbreak.tqx");
    // The bytes 0xff and 0xfe never occur in UTF-8, so this name has no valid conversion to
    // UTF-16.
    Touch(sub / "Bad\xff\xfe.tqx");
    fs::create_directories(sub / "Folder.tqx");
    // Opening a pipe for reading normally waits for a writer, so a scan that opened its entries
    // could hang here.
    ASSERT_EQ(mkfifo((sub / "Pipe.tqx").c_str(), 0600), 0);
    Touch(sub / "Locked.tqx");
    // Listing needs rights on the folder, not on the file, so this one still appears.
    fs::permissions(sub / "Locked.tqx", fs::perms::none);
    // Leads back to its own parent, so a scan that followed links without a depth limit would go
    // round until the path became too long.
    fs::create_symlink(dir_.Path() / "Odd", dir_.Path() / "Odd" / "Self");
    // A link to itself can never be resolved; asking for its type gives an error instead of an
    // answer.
    fs::create_symlink(dir_.Path() / "Loop", dir_.Path() / "Loop");
    fs::create_symlink(sub / "Good.tqx", sub / "Link.tqx");
    fs::create_directories(dir_.Path() / "Closed" / "Sub");
    Touch(dir_.Path() / "Closed" / "Sub" / "x.tqx");
    // Closed last, since nothing could be created inside it afterwards.
    fs::permissions(dir_.Path() / "Closed", fs::perms::none);

    const TaskCatalogue catalogue = ScanTasksHere();
    // Opened again before any check can fail, so that the temporary folder can be removed in every
    // case.
    fs::permissions(dir_.Path() / "Closed", fs::perms::owner_all);

    std::vector<std::u16string> names;
    for (const auto& [category, subs] : catalogue)
        for (const TaskSubCategory& s : subs)
            for (const TaskRecord& task : s.tasks)
                names.push_back(category + u"/" + s.name + u"/" + task.name);
    // Root reads a closed folder all the same.
    if (geteuid() == 0)
        std::erase(names, u"Closed/Sub/x");
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"Odd/Sub/Good", u"Odd/Sub/Link", u"Odd/Sub/Locked"}))
        << "a regular file without read permission is listed; opening it reports the failure";
}

// Files are created from the highest number down, so creation order cannot pass for sorted order.
// Starting at 100000 gives every name six digits, which makes text order and number order agree;
// otherwise "t10" would come before "t9".
TEST_F(BarScanTest, AFolderOfTenThousandFilesIsListedInOrder) {
    const fs::path sub = dir_.Path() / "Many" / "Sub";
    fs::create_directories(sub);
    for (int i = 9999; i >= 0; --i)
        std::ofstream(sub / ("t" + std::to_string(100000 + i) + ".tqx")) << "x";

    const TaskCatalogue catalogue = ScanTasksHere();

    const auto& tasks = catalogue.at(u"Many").front().tasks;
    ASSERT_EQ(tasks.size(), 10000u);
    EXPECT_EQ(tasks.front().name, u"t100000");
    EXPECT_EQ(tasks.back().name, u"t109999");
}

}  // namespace
}  // namespace tq
