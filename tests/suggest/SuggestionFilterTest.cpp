// The filter and the shared list over the real catalogue and string table,
// and the popup's and list's arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "platform/InstanceRef.h"
#include "platform/Profile.h"
#include "resources/CStringTable.h"
#include "suggest/CSuggestionList.h"
#include "suggest/SuggestRowGeometry.h"
#include "suggest/SuggestionCatalogue.h"
#include "suggest/SuggestionFilter.h"
#include "support/TestSupport.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

// Fills the shared list from the catalogue and string table for every test. The library is
// declared before the string table, catalogue and list, so it is in place when they are built and
// goes after them.
class SuggestionFilterTest : public ::testing::Test {
protected:
    SuggestionFilterTest() {
        Profile::SelectApplicationProfile(dir_.Path() / "Tarquil.ini");
        FillSuggestionList(*list_, *catalogue_, *strings_);
    }
    ~SuggestionFilterTest() override {
        Profile::SelectApplicationProfile(dir_.Path() / "unused.ini");
    }

    std::vector<SuggestionMatch> Filter(std::u16string_view typed) {
        // The filter is given text already in lower case. The matches point to the list's own
        // entries, so a match must not be used after its entry is removed.
        return FilterSuggestions(list_->Entries(), ToLowerCase(typed));
    }
    // Returns the first match with the name, or -1. The position matters to the tests, since
    // matches come in the order in which the passes found them.
    static std::int32_t IndexOf(const std::vector<SuggestionMatch>& matches,
                                std::u16string_view name) {
        for (std::size_t i = 0; i < matches.size(); ++i)
            if (matches[i].entry->Name() == name)
                return static_cast<std::int32_t>(i);
        return -1;
    }

    test::TempDir dir_;
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
    StringTableRef strings_;
    NodeSymbolsRef catalogue_;
    InstanceRef<CSuggestionList> list_;
};

TEST_F(SuggestionFilterTest, TheSharedListHoldsTheCatalogueEntriesInTheirOrderOnce) {
    // Turns string ids into pairs of group and name, so the expected order is written in ids and
    // does not depend on the wording of the names.
    const auto names = [&](std::initializer_list<std::int32_t> ids, std::int32_t group) {
        std::vector<std::pair<std::int32_t, std::u16string>> out;
        for (std::int32_t id : ids)
            out.emplace_back(group, strings_->GetString(id));
        return out;
    };
    std::vector<std::pair<std::int32_t, std::u16string>> expected;
    const auto append = [&](std::vector<std::pair<std::int32_t, std::u16string>> more) {
        expected.insert(expected.end(), more.begin(), more.end());
    };
    append(names({132, 133, 134, 135, 159, 160, 136, 137, 138, 139, 162, 163,
                  140, 141, 142, 143, 164, 165, 144, 145, 146, 147, 166, 167},
                 7));
    append(names({158, 148}, 3));
    append(names({171, 149, 172}, 7));
    // Structures by kind: power, roots, index, sum, product, integral,
    // derivative, measure, modulus, text.
    append(names({168, 169, 240, 186, 231, 232, 286, 284, 290}, 0));
    // String 227 is expected here in group 3 and again further down in group 7; entries of
    // different groups stay apart even under one name.
    append(names({227}, 3));
    append(names({291}, 0));
    append(names({195, 261, 262, 263, 264}, 5));
    append(names({191, 192, 193, 194}, 4));
    append(names({178, 179, 180, 181, 227, 228, 300, 301, 190}, 7));
    append(names(
        {223, 222, 173, 249, 251, 252, 253, 254, 255, 256, 280, 281, 528, 383, 174, 175, 176, 177},
        8));
    std::vector<std::pair<std::int32_t, std::u16string>> listed;
    for (const NodeSymbol& entry : list_->Entries())
        listed.emplace_back(entry.Group(), entry.Name());
    EXPECT_EQ(listed, expected);
    // An id without a string would give an empty name on both sides and pass the comparison above,
    // so these four are checked on their own.
    for (std::int32_t id : {261, 262, 263, 264})
        EXPECT_FALSE(strings_->GetString(id).empty()) << id;

    FillSuggestionList(*list_, *catalogue_, *strings_);
    EXPECT_EQ(list_->Entries().size(), expected.size()) << "a second popup adds nothing";
}

TEST_F(SuggestionFilterTest, NumbersAndNothingOfferNothing) {
    // A text of points alone is refused like a number, and so is the empty text, which would
    // otherwise be a prefix of every name.
    for (std::u16string_view typed : {u"12.5", u"7", u"", u"..."})
        EXPECT_TRUE(Filter(typed).empty()) << std::string(typed.begin(), typed.end());
}

TEST_F(SuggestionFilterTest, OneCharacterRunsTheFirstThreePassesOnly) {
    const auto matches = Filter(u"q");
    // Dropping the one character would have matched every entry.
    EXPECT_LT(matches.size(), list_->Entries().size());
    // Only names are checked, so this also relies on no catalogue entry being offered for q
    // through its description alone.
    for (const SuggestionMatch& match : matches)
        EXPECT_NE(match.entry->LowerName().find(u'q'), std::u16string::npos);
}

TEST_F(SuggestionFilterTest, ADroppedCharacterAndPiecesOfNamesFindTheCloseNames) {
    // No name is sin within "sni" as typed. Dropping the n leaves "si", a prefix of sin, and that
    // shortened text becomes the fragment.
    const auto sni = Filter(u"sni");
    const std::int32_t sin = IndexOf(sni, u"sin");
    ASSERT_GE(sin, 0);
    EXPECT_EQ(sni[static_cast<std::size_t>(sin)].fragment, u"si");

    // The text contains the whole name cos, which the third pass finds. None of osi, csi, coi and
    // cos occurs in sin, so sin waits for the last pass, where its piece "si" is found in the
    // text; that puts it after cos.
    const auto cosi = Filter(u"cosi");
    const std::int32_t cos = IndexOf(cosi, u"cos");
    const std::int32_t sine = IndexOf(cosi, u"sin");
    ASSERT_GE(cos, 0);
    ASSERT_GT(sine, cos);
    EXPECT_EQ(cosi[static_cast<std::size_t>(cos)].fragment, u"cos");
    EXPECT_EQ(cosi[static_cast<std::size_t>(sine)].fragment, u"si");
    // In the order first matched: the prefix matches lead.
    EXPECT_EQ(cosi.front().entry->Name(), u"cos");
}

TEST_F(SuggestionFilterTest, ADescriptionPrefixShowsTheDescriptionUntilTheNextRun) {
    list_->AddSymbol(NodeSymbol(u"v", u"velocity", 10));
    // The entries are kept in a std::list, so this reference holds until the entry itself is
    // removed.
    const NodeSymbol& user = list_->Entries().back();
    const auto matches = Filter(u"Velo");
    ASSERT_EQ(IndexOf(matches, u"v"), 0);
    EXPECT_EQ(matches.front().fragment, u"velo");
    // The filter writes the flag into the shared entry: 1 after a match by description, back to 0
    // when the next run matches the name v.
    EXPECT_EQ(user.Flag(), 1);
    Filter(u"v");
    EXPECT_EQ(user.Flag(), 0);
    list_->RemoveSymbol(u"v", 10);
}

// The passes as they are defined, one test after another, for comparison
// with the filter's shortcuts.
std::vector<std::pair<const NodeSymbol*, std::u16string>> Literally(std::list<NodeSymbol>& entries,
                                                                    const std::u16string& text) {
    std::vector<std::pair<const NodeSymbol*, std::u16string>> out;
    // Keeps the first fragment found for an entry. Another entry with the same kind, command and
    // name counts as already listed, so the order of the passes decides both the order and the
    // fragments.
    const auto add = [&](const NodeSymbol& e, const std::u16string& fragment) {
        for (const auto& [listed, _] : out)
            if (listed == &e ||
                (listed->Kind() == e.Kind() && listed->CommandId() == e.CommandId() &&
                 listed->Name() == e.Name()))
                return;
        out.emplace_back(&e, fragment);
    };
    const auto starts = [](const std::u16string& s, const std::u16string& p) {
        return s.compare(0, p.size(), p) == 0 && s.size() >= p.size();
    };
    const auto contains = [](const std::u16string& s, const std::u16string& p) {
        return s.find(p) != std::u16string::npos;
    };
    // Tries the name first and the description only if the name fails; either way the fragment is
    // the text searched for.
    const auto pass = [&](const std::u16string& t, auto test) {
        for (NodeSymbol& e : entries) {
            if (test(e.LowerName(), t))
                add(e, t);
            else if (!e.LowerDescription().empty() && test(e.LowerDescription(), t))
                add(e, t);
        }
    };
    pass(text, starts);
    pass(text, contains);
    // The reverse of the passes above: the name or description has to occur whole in the text, and
    // it becomes the fragment itself.
    for (NodeSymbol& e : entries) {
        if (contains(text, e.LowerName()))
            add(e, e.LowerName());
        if (!e.LowerDescription().empty() && contains(text, e.LowerDescription()))
            add(e, e.LowerDescription());
    }
    if (text.size() == 1)
        return out;
    // Two separate loops, so that a prefix match with any one character dropped comes before every
    // match inside a name. "sni" is tried as ni, si and sn.
    for (std::size_t i = 0; i < text.size(); ++i)
        pass(std::u16string(text).erase(i, 1), starts);
    for (std::size_t i = 0; i < text.size(); ++i)
        pass(std::u16string(text).erase(i, 1), contains);
    for (NodeSymbol& e : entries) {
        const std::u16string& name = e.LowerName();
        // Pieces run from two characters to one short of the whole name, which the third pass has
        // already tried. For sin they are "si" and "in". Shorter pieces come first, so the
        // fragment is the shortest piece found, and the leftmost of that length.
        for (std::size_t j = 2; j + 1 <= name.size(); ++j)
            for (std::size_t k = 0; k + j <= name.size(); ++k)
                if (contains(text, name.substr(k, j)))
                    add(e, name.substr(k, j));
    }
    return out;
}

TEST_F(SuggestionFilterTest, StrangeAndLongTextsGiveWhatThePassesGive) {
    // An unpaired surrogate in the name and a control character in the description let the odd
    // texts below match something.
    list_->AddSymbol(NodeSymbol(u"a\xD800z", u"\x01ctl", 10));
    // The piece has 16 units, so 625 copies make exactly 10000.
    std::u16string pasted;
    while (pasted.size() < 10000)
        pasted += u"x+cosh(y)*\xDC00 tan\x07";
    pasted.resize(10000);
    // The length is passed for the text with a null inside, since otherwise it would end at "si".
    const std::u16string texts[] = {
        u"\xD800", u"\xDC00\xD800", u"\x01\x02\x7F", u"a\xD800", std::u16string(u"si\0n", 4),
        u"ln2x",   u"\x01ct",       pasted,          u"gradia",  u"arcsecx"};
    for (const std::u16string& typed : texts) {
        const std::u16string lower = ToLowerCase(typed);
        // Entries are compared by address, so the filter must return the very same entries in the
        // same order, not just equal ones.
        std::vector<std::pair<const NodeSymbol*, std::u16string>> got;
        for (SuggestionMatch& match : FilterSuggestions(list_->Entries(), lower))
            got.emplace_back(match.entry, match.fragment);
        // The literal passes do not refuse numbers themselves, so the expected result is set to
        // empty for them here.
        const auto expected =
            IsNumberText(lower) ? decltype(got){} : Literally(list_->Entries(), lower);
        EXPECT_EQ(got, expected) << "text of " << typed.size() << " units";
    }
    list_->RemoveSymbol(u"a\xD800z", 10);
}

TEST(SuggestionListObserverTest, ObserversHearOfARemovalBeforeTheEntryGoes) {
    // Copies the name during the notice, because the entry is gone once the removal is done.
    struct Watcher final : SuggestionListObserver {
        void OnRemoving(const NodeSymbol& entry) override { heard.push_back(entry.Name()); }
        std::vector<std::u16string> heard;
    } watcher;
    InstanceRef<CSuggestionList> list;
    list->AddObserver(watcher);
    list->AddSymbol(NodeSymbol(u"x", 10));
    // No entry has this name, so nothing is removed and no notice is sent.
    list->RemoveSymbol(u"y", 10);
    list->RemoveSymbol(u"x", 10);
    // From here on the watcher hears nothing, so the removal of z leaves only x in its record.
    list->RemoveObserver(watcher);
    list->AddSymbol(NodeSymbol(u"z", 10));
    list->RemoveSymbol(u"z", 10);
    EXPECT_EQ(watcher.heard, std::vector<std::u16string>{u"x"});
}

TEST(SuggestPopupSizeTest, RowsAndWidestEntryGiveTheSize) {
    constexpr std::int32_t bar = 15;
    struct Case {
        std::int32_t widest, total, width, height;
        bool scrolled;
    };
    // The height is the rows plus 6. Rows of 106 still fit at 112, while 107 brings the scroll bar
    // and a fixed height of 100. A widest entry of 40 is raised to 100, 400 is cut to 250 and 180
    // is kept; the bar adds 15 and 2, giving 117.
    for (const Case& c : {Case{40, 106, 100, 112, false}, Case{40, 107, 100 + bar + 2, 100, true},
                          Case{400, 20, 250, 26, false}, Case{180, 0, 180, 6, false}}) {
        const PopupSize size = SizeSuggestPopup(c.widest, c.total, bar);
        EXPECT_EQ(size.width, c.width) << c.widest << " " << c.total;
        EXPECT_EQ(size.height, c.height) << c.widest << " " << c.total;
        EXPECT_EQ(size.scrollBar, c.scrolled);
    }
}

TEST(SuggestPopupSizeTest, ThePopupStaysOnTheWorkArea) {
    // Below the caret at 950 the popup would end at 1030, past 1000, so its top goes to 950 - 20 -
    // 80 = 850. From x 1200 it would reach 1350, past 1280, so it starts at 1200 - 150 = 1050.
    const gfx::Rect area{0, 0, 1280, 1000};
    const PopupSize size{150, 80, false};
    EXPECT_EQ(PlaceSuggestPopup({100, 200}, size, 20, area), (gfx::Rect{100, 200, 150, 80}));
    // Near the bottom: above the caret line, its bottom at the line's top.
    EXPECT_EQ(PlaceSuggestPopup({100, 950}, size, 20, area), (gfx::Rect{100, 850, 150, 80}));
    // Near the right edge: its right edge at x.
    EXPECT_EQ(PlaceSuggestPopup({1200, 200}, size, 20, area), (gfx::Rect{1050, 200, 150, 80}));
}

TEST(SuggestRowsTest, ScrollingByRowsAndPages) {
    const std::vector<std::int32_t> heights = {20, 18, 30, 18, 18, 22};  // 126
    const SuggestRows rows{heights};
    struct Case {
        RowScroll code;
        std::int32_t position, visible, expected;
    };
    // The rows start at 0, 20, 38, 68, 86 and 104. A line up from 38 goes back by 30, the height
    // of the row now at the top and not of the one above it, so it lands at 8, inside a row. From
    // 68 the remaining 58 fit into 60. A page down from 40 would reach 100 and is held at 126 - 60
    // = 66.
    for (const Case& c : {
             Case{RowScroll::kLineUp, 0, 60, 0},     // at the top
             Case{RowScroll::kLineDown, 0, 60, 20},  // by the first row
             Case{RowScroll::kLineDown, 20, 60, 38},
             Case{RowScroll::kLineDown, 68, 60, 68},  // the rest fits
             Case{RowScroll::kLineUp, 38, 60, 8},     // by the top row's height
             Case{RowScroll::kPageDown, 0, 60, 60},
             Case{RowScroll::kPageDown, 40, 60, 66},  // stops at total - visible
             Case{RowScroll::kPageUp, 30, 60, 0},
         }) {
        EXPECT_EQ(rows.Scroll(c.code, c.position, c.visible), c.expected)
            << static_cast<int>(c.code) << " from " << c.position;
    }
    // Dragging the thumb ignores the row heights and takes the position from the last argument.
    EXPECT_EQ(rows.Scroll(RowScroll::kThumb, 0, 60, 33), 33);
}

TEST(SuggestRowsTest, ShowingARowAndHittingOne) {
    const std::vector<std::int32_t> heights = {20, 18, 30, 18};  // 86
    const SuggestRows rows{heights};
    // The rows start at 0, 20, 38 and 68. Row 2 ends at 68, so a view of 40 has to start at 28 to
    // show it whole. In a view of 20 its height of 30 cannot fit, and its top at 38 wins. No value
    // means there is nothing to scroll, as for row 4, which does not exist.
    EXPECT_EQ(rows.EnsureVisible(1, 0, 40), std::nullopt);  // shows already
    EXPECT_EQ(rows.EnsureVisible(2, 0, 40), 28);            // bottom at the view's bottom
    EXPECT_EQ(rows.EnsureVisible(0, 30, 40), 0);            // above: its top at the top
    EXPECT_EQ(rows.EnsureVisible(2, 0, 20), 38);            // higher than the view
    EXPECT_EQ(rows.EnsureVisible(4, 0, 40), std::nullopt);
    EXPECT_EQ(rows.HitTest(0, 0), 0);
    EXPECT_EQ(rows.HitTest(0, 19), 0);
    EXPECT_EQ(rows.HitTest(0, 20), 1);
    // The scroll position is added to the point: 10 + 30 = 40 falls in row 2, which covers 38 to
    // 67.
    EXPECT_EQ(rows.HitTest(10, 30), 2);
    EXPECT_EQ(rows.HitTest(0, 86), -1);  // below the last row
    EXPECT_EQ(rows.HitTest(0, -1), -1);
}

}  // namespace
}  // namespace tq
