/*
 * Checks CCommandHistory through commands that write what they do into a shared log and keep a set
 * of names as the document. Run passes a command to the history with a flag that says whether it
 * ends its group. Undo and Redo then work on whole groups, and the tests read the log for the
 * order of calls and the set for the outcome. The modified-flag table runs lists of steps against
 * a saved point, and the last test covers UserActionGroup, which settles a group left open when
 * its scope ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/window/commands/CCommandHistory.h"
#include "formula/window/commands/UserActionGroup.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// A command that notes in a shared log what it does and keeps the set of
// names done as its document, refusing when told to (now or later).
class LoggedCommand final : public CCommand {
public:
    LoggedCommand(std::string name, std::vector<std::string>& log, std::set<std::string>& done,
                  std::set<std::string>& refusing)
        : name_(std::move(name)), log_(log), done_(done), refusing_(refusing) {}
    // The history owns the commands, so this line in the log shows when it lets go of one.
    ~LoggedCommand() override { log_.push_back("drop " + name_); }

    bool Execute() override {
        // Looked up at each call and not fixed when the command is made, so a command that was
        // done once can refuse at its redo. A refusal leaves the document unchanged, which matters
        // because the history does not call Undo on the refused command.
        const bool refuses = refusing_.count(name_) != 0;
        log_.push_back((refuses ? "refuse " : "do ") + name_);
        if (!refuses)
            done_.insert(name_);
        return !refuses;
    }
    void Undo() override {
        log_.push_back("undo " + name_);
        done_.erase(name_);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    std::set<std::string>& done_;
    std::set<std::string>& refusing_;
};

class CommandHistoryTest : public ::testing::Test {
protected:
    // The name stays in refusing_ after the call, until a test clears the set. The history takes
    // the command over and drops a refused one during the call.
    bool Run(const std::string& name, bool endGroup, bool refuses = false) {
        if (refuses)
            refusing_.insert(name);
        return history_.Execute(std::make_unique<LoggedCommand>(name, log_, done_, refusing_),
                                endGroup);
    }
    // The log since the last call.
    std::vector<std::string> Log() { return std::exchange(log_, {}); }

    // The log and the sets are declared before history_, so they are destroyed after it: the
    // commands it still holds write to the log as they go.
    std::vector<std::string> log_;
    // The names of the commands done: the document.
    std::set<std::string> done_;
    std::set<std::string> refusing_;
    test::FakeCaret caret_{nullptr};
    CCommandHistory history_{caret_};
};

using Lines = std::vector<std::string>;

TEST_F(CommandHistoryTest, AGroupIsUndoneNewestFirstAndRedoneOldestFirst) {
    Run("a", false);
    Run("b", true);
    Run("c", true);
    // a and b form one group, as a did not end it; c is the second.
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
    // The count covers the groups that are done, not those waiting to be redone.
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
    // With the limit at 200, as g199 below shows, this group and g0 to g199 make 201, so the last
    // one pushes this one out.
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
    // The last undo reaches g0; what the dropped group did can no longer be undone.
    EXPECT_EQ(Log().back(), "undo g0");
}

TEST_F(CommandHistoryTest, ARefusedCompositeIsUndoneAndLeavesNothingToRedo) {
    Run("a", true);
    Run("b", false);
    // A refusal inside an open group ends the whole action: b is undone and dropped, while c,
    // which did nothing, is only dropped.
    EXPECT_FALSE(Run("c", true, true));
    EXPECT_EQ(Log(), (Lines{"do a", "do b", "refuse c", "drop c", "undo b", "drop b"}));
    EXPECT_EQ(done_, std::set<std::string>{"a"});
    EXPECT_EQ(history_.GetGroupCount(), 1);
    EXPECT_FALSE(history_.CanRedo()) << "redo would perform half an action";

    // The closed group before it is the newest again.
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Log(), Lines{"undo a"});
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Log(), Lines{"do a"});
    EXPECT_FALSE(history_.Redo());

    // A refusal with no open group leaves the history as it was, what
    // could be redone too.
    ASSERT_TRUE(history_.Undo());
    Log();
    EXPECT_FALSE(Run("d", true, true));
    EXPECT_EQ(Log(), (Lines{"refuse d", "drop d"}));
    EXPECT_TRUE(history_.CanRedo());
    EXPECT_EQ(history_.GetGroupCount(), 0);
}

TEST_F(CommandHistoryTest, ARedoThatFailsPartWayLeavesTheDocumentAndTheWholeGroupToRedo) {
    Run("a", false);
    Run("b", false);
    Run("c", true);
    ASSERT_TRUE(history_.Undo());
    Log();
    refusing_.insert("c");
    EXPECT_FALSE(history_.Redo());
    // What was redone is taken back newest first. No drop line appears: the commands are kept for
    // another try.
    EXPECT_EQ(Log(), (Lines{"do a", "do b", "refuse c", "undo b", "undo a"}));
    EXPECT_TRUE(done_.empty()) << "the document as before the redo";
    EXPECT_FALSE(history_.CanUndo());

    refusing_.clear();
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Log(), (Lines{"do a", "do b", "do c"}));
    EXPECT_EQ(history_.GetGroupCount(), 1) << "one whole group";
    EXPECT_FALSE(history_.CanRedo());
}

// The steps of the table below, each with the flag it must leave.
class ModifiedFlagTest : public CommandHistoryTest,
                         public ::testing::WithParamInterface<std::size_t> {
public:
    using Step = std::function<void(ModifiedFlagTest&)>;
    struct Case {
        const char* what;
        std::vector<std::pair<Step, bool>> steps;
    };
    // A member, so that the lambdas may reach the protected parts of the fixture; public, because
    // the instantiation names it from outside.
    static const Case kCases[];
};

// In "a save in between" the saved point is after a: undoing a leaves it, redoing a returns to it,
// and so does undoing b. In "a refused composite" the refusal of b undoes a, which leads back to
// the saved start. Clear alone leaves the flag set, so "New or Open" needs MarkSaved after it.
// After MarkUnsaved an undo back to the start does not clear the flag; a save does.
const ModifiedFlagTest::Case ModifiedFlagTest::kCases[] = {
    {"a group of two commands",
     {{[](ModifiedFlagTest& t) { t.Run("a", false); }, true},
      {[](ModifiedFlagTest& t) { t.Run("b", true); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Undo(); }, false},
      {[](ModifiedFlagTest& t) { t.history_.Redo(); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Undo(); }, false}}},
    {"a save in between",
     {{[](ModifiedFlagTest& t) { t.Run("a", true); }, true},
      {[](ModifiedFlagTest& t) { t.history_.MarkSaved(); }, false},
      {[](ModifiedFlagTest& t) { t.history_.Undo(); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Redo(); }, false},
      {[](ModifiedFlagTest& t) { t.Run("b", true); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Undo(); }, false}}},
    {"a save after an undo, then a new command",
     {{[](ModifiedFlagTest& t) { t.Run("a", true); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Undo(); }, false},
      {[](ModifiedFlagTest& t) { t.history_.MarkSaved(); }, false},
      {[](ModifiedFlagTest& t) { t.Run("b", true); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Undo(); }, false},
      {[](ModifiedFlagTest& t) { t.history_.Redo(); }, true}}},
    {"a refused composite",
     {{[](ModifiedFlagTest& t) { t.Run("a", false); }, true},
      {[](ModifiedFlagTest& t) { t.Run("b", true, true); }, false}}},
    {"New or Open",
     {{[](ModifiedFlagTest& t) { t.Run("a", true); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Clear(); }, true},
      {[](ModifiedFlagTest& t) { t.history_.MarkSaved(); }, false}}},
    {"a task opened: no state is the saved one",
     {{[](ModifiedFlagTest& t) { t.history_.MarkUnsaved(); }, true},
      {[](ModifiedFlagTest& t) { t.Run("a", true); }, true},
      {[](ModifiedFlagTest& t) { t.history_.Undo(); }, true},
      {[](ModifiedFlagTest& t) { t.history_.MarkSaved(); }, false}}},
};

TEST_P(ModifiedFlagTest, TheModifiedFlagIsSetExactlyWhenTheHistoryStandsAwayFromTheSavedPoint) {
    const Case& c = kCases[GetParam()];
    SCOPED_TRACE(c.what);
    history_.Clear();
    history_.MarkSaved();
    std::vector<bool> flags;
    std::vector<bool> expected;
    for (const auto& [step, flag] : c.steps) {
        step(*this);
        flags.push_back(history_.IsModified());
        expected.push_back(flag);
    }
    EXPECT_EQ(flags, expected);
}

INSTANTIATE_TEST_SUITE_P(Histories, ModifiedFlagTest, test::Rows(ModifiedFlagTest::kCases),
                         test::RowNames(ModifiedFlagTest::kCases,
                                        [](const ModifiedFlagTest::Case& c) {
                                            return std::string(c.what);
                                        }));

TEST_F(CommandHistoryTest, UndoingEveryKeptGroupAfterTrimmingStillDiffersFromTheSavedDocument) {
    history_.MarkSaved();
    // One group more than the limit: g0 to g200, of which g0 is dropped. Undoing the other 200
    // reaches the bottom of the history, but g0 is still done, so that bottom is not the saved
    // point.
    for (int i = 0; i <= CCommandHistory::kGroupLimit; ++i)
        Run("g" + std::to_string(i), true);
    while (history_.Undo()) {
    }
    EXPECT_EQ(done_, std::set<std::string>{"g0"});
    EXPECT_TRUE(history_.IsModified()) << "the oldest group is still done";
}

// An action that stops before its last step: what it did stays one undo step
// (closed) or goes (rolled back); either way the next command is alone.
TEST_F(CommandHistoryTest, AnUnfinishedActionsGroupIsClosedOrRolledBackWhenItEnds) {
    for (const auto unfinished :
         {UserActionGroup::Unfinished::Close, UserActionGroup::Unfinished::RollBack}) {
        const bool close = unfinished == UserActionGroup::Unfinished::Close;
        SCOPED_TRACE(close ? "closed" : "rolled back");
        history_.Clear();
        done_.clear();
        Run("before", true);
        {
            // Takes effect when the block ends: neither command below ends the group, so it is
            // still open then.
            UserActionGroup action(history_, unfinished);
            Run("first", false);
            Run("second", false);
            EXPECT_TRUE(history_.IsGroupOpen());
        }
        EXPECT_FALSE(history_.IsGroupOpen());
        EXPECT_EQ(done_, close ? (std::set<std::string>{"before", "first", "second"})
                               : std::set<std::string>{"before"});
        EXPECT_FALSE(history_.CanRedo()) << "nothing of a rolled back action comes back";
        // If the group were still open, next would join it and the undo below would take back
        // first and second too.
        Run("next", true);
        ASSERT_TRUE(history_.Undo());
        EXPECT_EQ(done_, close ? (std::set<std::string>{"before", "first", "second"})
                               : std::set<std::string>{"before"})
            << "one undo takes back only the next command";
        Log();
        {
            UserActionGroup finished(history_, unfinished);
            // This ends the group before the guard goes, so even RollBack finds nothing open and
            // no undo is logged. The command next is dropped because it was waiting to be redone.
            Run("whole", true);
        }
        EXPECT_EQ(Log(), (Lines{"do whole", "drop next"}))
            << "a finished action's group is left alone";
    }
}

}  // namespace
}  // namespace tq
