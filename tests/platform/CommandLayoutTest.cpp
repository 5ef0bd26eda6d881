// Menus and toolbars as data: the entries read, malformed lines named, and
// the real library's layouts complete.

#include <gtest/gtest.h>

#include <string>

#include "platform/CommandLayout.h"
#include "platform/ResourceLibrary.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

using Item = CommandLayoutItem;
using Kind = CommandLayout::Kind;

// Sets only the three fields a toolbar button carries; the rest of the item keeps its defaults.
Item Button(std::int32_t command, std::int32_t image, bool dropDown = false) {
    Item item;
    item.command = command;
    item.image = image;
    item.dropDown = dropDown;
    return item;
}

TEST(CommandLayoutTest, AToolbarsButtonsSeparatorsImagesAndDropDowns) {
    // The text mixes CRLF and LF endings, holds a comment and an empty line, and ends without a
    // newline. Four items come out, so neither the comment nor the empty line leaves an entry
    // behind.
    const auto items = CommandLayout::Parse(
        u"# a comment\r\n32968\t0\n32970\t1\tdropdown\n\nseparator\n32971\t12", Kind::kToolbar);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], Button(32968, 0));
    EXPECT_EQ(items[1], Button(32970, 1, true));
    EXPECT_EQ(items[2].kind, Item::Kind::kSeparator);
    EXPECT_EQ(items[3], Button(32971, 12));
}

TEST(CommandLayoutTest, AMenusItemsAndNestedPopups) {
    // The first "end" closes More and the second closes Frame, so one top-level item remains, with
    // three children: New, the separator and More.
    const auto items = CommandLayout::Parse(
        u"popup\tFrame\n32968\t&New\nseparator\npopup\tMore\n34050\t&About\nend\nend\n",
        Kind::kMenu);
    ASSERT_EQ(items.size(), 1u);
    const Item& frame = items[0];
    EXPECT_EQ(frame.kind, Item::Kind::kPopup);
    EXPECT_EQ(frame.text, u"Frame");
    // Asserted, not just expected, because the indexing below would run past a shorter list.
    ASSERT_EQ(frame.items.size(), 3u);
    EXPECT_EQ(frame.items[0].command, 32968);
    EXPECT_EQ(frame.items[0].text, u"&New");
    EXPECT_EQ(frame.items[2].items.at(0).command, 34050);
    // Commands walks into nested popups in layout order; separators and popups add nothing to the
    // list.
    EXPECT_EQ(CommandLayout::Commands(items), (std::vector<std::int32_t>{32968, 34050}));
}

// The line field is a piece of text that the error's message has to contain.
struct MalformedRow {
    const char16_t* text;
    Kind kind;
    const char* line;
};

constexpr MalformedRow kMalformedRows[] = {
    {u"32968", Kind::kToolbar, "line 1"},
    {u"32968\t-1", Kind::kToolbar, "line 1"},
    {u"32968\t0\tpopup", Kind::kToolbar, "line 1"},
    {u"32968\t0\tdropdown\tmore", Kind::kToolbar, "line 1"},
    {u"\n0\t1", Kind::kToolbar, "line 2"},
    {u"x\t1", Kind::kToolbar, "line 1"},
    {u"99999999999\t1", Kind::kToolbar, "line 1"},
    {u"popup\tA\nend\nend", Kind::kMenu, "line 3"},
    {u"popup\tA\n32968", Kind::kMenu, "line 2"},
    {u"popup\tA\n32968\t&New", Kind::kMenu, "not ended"},
    {u"separator\tx", Kind::kMenu, "line 1"},
    {u"popup\tA\nend", Kind::kToolbar, "line 1"},
};

class MalformedLayoutTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MalformedLayoutTest, MalformedLinesAreNamed) {
    const MalformedRow& row = kMalformedRows[GetParam()];
    // A try block takes the place of EXPECT_THROW because the message has to be looked at too.
    try {
        CommandLayout::Parse(row.text, row.kind);
        // Reached only when Parse returns, that is, when it accepted the malformed text.
        ADD_FAILURE() << "accepted: " << testing::PrintToString(std::u16string(row.text));
    } catch (const ResourceLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find(row.line), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, MalformedLayoutTest, test::Rows(kMalformedRows),
                         test::RowNames(kMalformedRows, [](const MalformedRow& row) {
                             return std::u16string(row.text);
                         }));

TEST(CommandLayoutTest, TheLibrarysMenusAndToolbarsLoadAndAMissingOneIsAnError) {
    // Load is handed no library, so this one has to be in place before the first call and stay
    // until the last.
    test::ScopedApplicationLibrary library(test::RealLibraryFile());
    for (const std::int32_t id : {141, 197})
        EXPECT_FALSE(CommandLayout::Load(Kind::kMenu, id).empty()) << id;
    for (const std::int32_t id : {165, 148, 302})
        EXPECT_FALSE(CommandLayout::Load(Kind::kToolbar, id).empty()) << id;
    // The order counts as well as the numbers: 32981 stands before 32980, so a sorted list would
    // fail.
    EXPECT_EQ(CommandLayout::Commands(CommandLayout::Load(Kind::kToolbar, 148)),
              (std::vector<std::int32_t>{32952, 32960, 32976, 32981, 32980, 32992}));
    // Every command of a bar or menu has a text to show as its tip.
    for (const std::int32_t id : {165, 148, 302})
        for (const std::int32_t command :
             CommandLayout::Commands(CommandLayout::Load(Kind::kToolbar, id)))
            EXPECT_TRUE(library.Library().FindString(command)) << command;
    // An id without a layout throws; it does not pass for an empty menu.
    EXPECT_THROW(CommandLayout::Load(Kind::kMenu, 4242), ResourceLibraryError);
}

}  // namespace
}  // namespace tq
