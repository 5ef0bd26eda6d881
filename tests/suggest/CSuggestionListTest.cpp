/*
 * Adds, removes and reads back entries of the shared suggestion list, comparing them in order as
 * name and description pairs. The tests reach the list through InstanceRef, so they start from an
 * empty one as long as no earlier reference is still held.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/InstanceRef.h"
#include "suggest/CSuggestionList.h"

namespace tq {
namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

Entries Listed(const CSuggestionList& list) {
    Entries out;
    for (const NodeSymbol& s : list.Entries())
        out.emplace_back(s.Name(), s.Description());
    return out;
}

TEST(CSuggestionListTest, UserNamesComeAndGo) {
    InstanceRef<CSuggestionList> list;
    list->AddSymbol(NodeSymbol(u"speed", u"v", 10));
    list->AddSymbol(NodeSymbol(u"area", 9));
    // Name, description and group together make an entry the same, so these five calls leave four
    // entries.
    list->AddSymbol(NodeSymbol(u"speed", u"v", 10));  // the same entry again
    list->AddSymbol(NodeSymbol(u"speed", u"w", 10));  // another description
    list->AddSymbol(NodeSymbol(u"speed", u"v", 9));   // another group
    EXPECT_EQ(Listed(*list),
              (Entries{{u"speed", u"v"}, {u"area", u""}, {u"speed", u"w"}, {u"speed", u"v"}}));

    // Entries keep their places while others come and go.
    const NodeSymbol* area = &*std::next(list->Entries().begin());
    // Removal goes by name and group alone; of v and w in group 10 the earlier, v, goes.
    list->RemoveSymbol(u"speed", 10);  // the first of two
    EXPECT_EQ(Listed(*list), (Entries{{u"area", u""}, {u"speed", u"w"}, {u"speed", u"v"}}));
    EXPECT_EQ(&list->Entries().front(), area);
    list->RemoveSymbol(u"Speed", 10);  // names compare exactly
    list->RemoveSymbol(u"area", 10);   // and groups too
    list->RemoveSymbol(u"nothing", 9);
    EXPECT_EQ(list->Entries().size(), 3u);
}

TEST(CSuggestionListTest, EveryWindowSharesOneListWhileAnyHoldsIt) {
    {
        InstanceRef<CSuggestionList> first;
        InstanceRef<CSuggestionList> second;
        EXPECT_EQ(first.get(), second.get());
        first->AddSymbol(NodeSymbol(u"x", 10));
        EXPECT_EQ(second->Entries().size(), 1u);
    }
    // Both references ended with the block and the list went with them, so x does not return.
    InstanceRef<CSuggestionList> fresh;
    EXPECT_TRUE(fresh->Entries().empty());
}

}  // namespace
}  // namespace tq
