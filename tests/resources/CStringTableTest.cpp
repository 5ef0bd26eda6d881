/*
 * Checks the string table's cut at 255 units, its cache and its lifetime against a fixture
 * library. The fixture opens the library first, and a test then takes the table through
 * StringTableRef. The library's count of look-ups, read before and after a step, tells a cached
 * answer from a loaded one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Thread.h"
#include "resources/CStringTable.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

class StringTableTest : public ::testing::Test {
protected:
    test::ScopedApplicationLibrary library_{test::FixtureLibraryFile()};
    std::int64_t Lookups() const { return library_.Library().StringLookups(); }
};

TEST_F(StringTableTest, LongTextIsCutTo255Units) {
    StringTableRef table;
    std::u16string text = table->GetString(300);
    ASSERT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(250), u"01234");
}

TEST_F(StringTableTest, EachIdIsLoadedOnceEvenWhenMissing) {
    StringTableRef table;
    auto before = Lookups();
    EXPECT_EQ(table->GetString(1), u"First");
    EXPECT_EQ(table->GetString(1), u"First");
    EXPECT_EQ(table->GetString(4242), u"");
    // The empty answer for an unknown id is cached like a found text, so these four calls cost two
    // look-ups.
    EXPECT_EQ(table->GetString(4242), u"");
    EXPECT_EQ(Lookups() - before, 2);
}

TEST_F(StringTableTest, LastReleaseEmptiesTheCache) {
    {
        StringTableRef outer;
        outer->GetString(1);
        StringTableRef inner;
        EXPECT_EQ(inner.get(), outer.get());
    }
    auto before = Lookups();
    StringTableRef fresh;
    fresh->GetString(1);
    EXPECT_EQ(Lookups() - before, 1) << "a new instance starts with an empty cache";
}

TEST_F(StringTableTest, TwoThreadsShareTheCache) {
    StringTableRef table;
    std::vector<std::u16string> gui, worker;
    {
        Thread t([&] {
            StringTableRef own;
            // Odd rounds repeat one id while even rounds ask for a new one (10000, 10002 and so
            // on), so the cache keeps growing while both threads read it.
            for (int i = 0; i < 2000; ++i)
                worker.push_back(own->GetString(i % 2 ? 157 : 10000 + i));
        });
        for (int i = 0; i < 2000; ++i)
            gui.push_back(table->GetString(i % 2 ? 389 : 20000 + i));
    }
    for (int i = 1; i < 2000; i += 2) {
        EXPECT_EQ(worker[i], u"Math failure");
        EXPECT_EQ(gui[i], u"Units do not match");
    }
    auto before = Lookups();
    table->GetString(157);
    table->GetString(389);
    EXPECT_EQ(Lookups(), before) << "both ids ended up in the cache";
}

}  // namespace
}  // namespace tq
