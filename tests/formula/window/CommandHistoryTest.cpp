#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/window/commands/CCommandHistory.h"

namespace tq {
namespace {

// A command that notes in a shared log what it does, refusing when told to.
class LoggedCommand final : public CCommand {
public:
    LoggedCommand(std::string name, std::vector<std::string>& log, bool refuses)
        : name_(std::move(name)), log_(log), refuses_(refuses) {}
    ~LoggedCommand() override { log_.push_back("drop " + name_); }

    bool Execute() override {
        log_.push_back((refuses_ ? "refuse " : "do ") + name_);
        return !refuses_;
    }
    void Undo() override { log_.push_back("undo " + name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
    bool refuses_;
};

class CommandHistoryTest : public ::testing::Test {
protected:
    bool Run(const std::string& name, bool endGroup, bool refuses = false) {
        return history_.Execute(std::make_unique<LoggedCommand>(name, log_, refuses), endGroup);
    }
    // The log since the last call.
    std::vector<std::string> Log() { return std::exchange(log_, {}); }

    std::vector<std::string> log_;
    test::FakeCaret caret_{nullptr};
    CCommandHistory history_{caret_};
};

using Lines = std::vector<std::string>;

TEST_F(CommandHistoryTest, AGroupIsUndoneNewestFirstAndRedoneOldestFirst) {
    Run("a", false);
    Run("b", true);
    Run("c", true);
    EXPECT_EQ(history_.GetGroupCount(), 2);
    Log();

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Log(), Lines{"undo c"});
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Log(), (Lines{"undo b", "undo a"}));
    EXPECT_FALSE(history_.CanUndo());
    EXPECT_FALSE(history_.Undo());

    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Log(), (Lines{"do a", "do b"}));
    EXPECT_EQ(history_.GetGroupCount(), 1);
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Log(), Lines{"do c"});
    EXPECT_FALSE(history_.CanRedo());
    EXPECT_FALSE(history_.Redo());

    // A group still open is undone as one, and a new command drops what
    // could be redone.
    Run("d", false);
    Run("e", false);
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Log(), (Lines{"do d", "do e", "undo e", "undo d"}));
    Run("f", true);
    EXPECT_THAT(Log(), ::testing::UnorderedElementsAre("do f", "drop d", "drop e"));
    EXPECT_FALSE(history_.CanRedo());
    EXPECT_EQ(history_.GetGroupCount(), 3);
}

TEST_F(CommandHistoryTest, PastTheLimitTheOldestGroupIsDropped) {
    Run("oldest 1", false);
    Run("oldest 2", true);
    for (int i = 0; i < CCommandHistory::kGroupLimit; ++i)
        Run("g" + std::to_string(i), true);
    EXPECT_EQ(history_.GetGroupCount(), CCommandHistory::kGroupLimit);
    const Lines log = Log();
    EXPECT_EQ(Lines(log.end() - 3, log.end()), (Lines{"do g199", "drop oldest 1", "drop oldest 2"}))
        << "the whole group goes at once";

    int undone = 0;
    while (history_.Undo())
        ++undone;
    EXPECT_EQ(undone, CCommandHistory::kGroupLimit);
    EXPECT_EQ(Log().back(), "undo g0");
}

TEST_F(CommandHistoryTest, ARefusedCommandIsDroppedAndItsOpenGroupUndone) {
    Run("a", true);
    Run("b", false);
    EXPECT_FALSE(Run("c", true, true));
    EXPECT_EQ(Log(), (Lines{"do a", "do b", "refuse c", "drop c", "undo b"}));
    EXPECT_EQ(history_.GetGroupCount(), 1);

    // The closed group before it is the newest again; what the rollback
    // undid waits to be redone.
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Log(), Lines{"undo a"});
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Log(), Lines{"do a"});
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Log(), Lines{"do b"});

    // A refusal with no open group leaves the history as it was.
    EXPECT_FALSE(Run("d", true, true));
    EXPECT_EQ(Log(), (Lines{"refuse d", "drop d"}));
    EXPECT_EQ(history_.GetGroupCount(), 2);
}

}  // namespace
}  // namespace tq
