// The class table against the node kinds: every kind a formula can hold has
// a class that makes it, and a node class's objects are nodes.

#include <gtest/gtest.h>

#include "formula/document/ArchiveClasses.h"
#include "formula/tree/NodeKinds.h"

namespace tq {
namespace {

TEST(ArchiveClasses, EveryNodeKindHasAClassOfItsOwn) {
    for (const NodeKind& kind : NodeKinds()) {
        const ArchiveClassInfo* info = ArchiveClassOfNode(kind.type);
        ASSERT_NE(info, nullptr) << kind.type;
        EXPECT_EQ(info->nodeType, kind.type);
        EXPECT_TRUE(IsNodeClass(info->id)) << info->name;
        EXPECT_LT(static_cast<std::int16_t>(info->id), kStreamClassCount) << info->name;
    }
    EXPECT_EQ(ArchiveClassOfNode(NODE_TYPE_NONE), nullptr);
}

// Only the formula and the node classes carry object ids; the value classes
// are no nodes, and a body's base part is a class the body's class derives
// from.
TEST(ArchiveClasses, TrackingAndBaseParts) {
    for (const ArchiveClassInfo& info : ArchiveClasses()) {
        const auto id = static_cast<std::int16_t>(info.id);
        EXPECT_EQ(info.tracked, id < kStreamClassCount) << info.name;
        EXPECT_EQ(IsNodeClass(info.id), id > 0 && id < kStreamClassCount) << info.name;
        if (info.bodyBase == ArchiveClass::None)
            continue;
        bool derives = false;
        for (const ArchiveClassInfo* base = FindArchiveClass(info.base); base && !derives;
             base = FindArchiveClass(base->base))
            derives = base->id == info.bodyBase;
        EXPECT_TRUE(derives) << info.name;
    }
}

}  // namespace
}  // namespace tq
