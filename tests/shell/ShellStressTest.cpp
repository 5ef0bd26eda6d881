// The program under load, as ThreadSanitizer runs it (label tsan): while the
// engine's worker evaluates sums over tens of thousands of terms, the GUI
// thread types into the main frame and the single-formula window (taking
// suggestions, adding and removing definitions), rests the pointer on
// results for their previews, applies settings (among them include lists,
// which reset the engine and read the include files again), runs New and
// Open, opens tasks and user-symbol documents from the bars, and takes the
// documents a second thread hands over through the one-instance socket, in
// steps drawn from a seeded generator. At the end every result shows a value
// or an error ("~" only where its formula is out of sight) and every
// hand-over reached the frame. Every wait is bounded, so that a deadlock
// fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FrameFakes.h"
#include "SideBarsFixture.h"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "result_tip/CResultToolTip.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 400;
constexpr int kHandovers = 8;
// A safety net against a hung worker or a deadlock, never a synchronisation.
constexpr int kLimitMs = 90000;

// What the user types: numbers, operators, definitions (a variable, a
// function, a name an include file or a values document defines), the
// starts of names the suggestions complete, and equals signs.
const char* const kTyped[] = {"1",  "27", "+",  "*",   "/",      "^",        "=",
                              "si", "co", "vt", "lig", "incv+1", "a:=3",     "f[x]:=x^2",
                              "a=", "(",  ")",  "3.5", "f[2]=",  "twice[4]="};
const Qt::Key kEdits[] = {Qt::Key_Left,   Qt::Key_Right,     Qt::Key_Up,
                          Qt::Key_Down,   Qt::Key_Home,      Qt::Key_End,
                          Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete};

class ShellStressTest : public test::SideBarsFixture {
protected:
    void SetUp() override {
        test::WriteDefinitions(TaskFile("Physics/Kinematics/Motion.tqx"), {{u"length", u"2"}});
        test::WriteDefinitions(TaskFile("Physics/Kinematics/Motion.fast.tqx"), {{u"length", u"3"}});
        test::WriteDefinitions(ValueFile("Physics/constants.tqx"),
                               {{u"lightspeed", u"3"}, {u"twice[x]", u"2*x"}});
        test::WriteDefinitions(ValueFile("Names/aliases.tqx"),
                               {{u"vtwo,vtwoa,vtwob", u"1"}, {u"vnone", u"3"}});
        test::WriteDefinitions(include_, {{u"incv", u"5"}});
        test::WriteDefinitions(otherInclude_, {{u"incv", u"7"}, {u"incw", u"1"}});
        ASSERT_NO_FATAL_FAILURE(StartOver());
        Window().SetDocumentDialogs(std::make_unique<test::ScriptedDialogs>(answers_));
        State().SetMessageBoxes(std::make_unique<test::RecordedBoxes>(boxes_));
        Window().SetSettingsDialog(std::make_unique<test::FakeSettingsDialog>(
            [this] { return EditSettings(); }, settingsRuns_));
        // Every hand-over stays listed, so that the end can tell it arrived.
        Settings().RecentFilesCount = 100;
        Settings().IncludeFiles = {include_.u16string()};
        Settings().UseIncludeFiles = {1};
        Settings().CalcUseResultToolTip = 1;
        tip_ = dynamic_cast<CResultToolTip*>(&State().GetResultTip());
        ASSERT_NE(tip_, nullptr);
        // The offscreen screen has no pointer: the tip asks the test.
        tip_->SetCursorSource([this] { return cursor_; });
        app_->GetSingleFormulaFrame()->ShowFrame();
        ASSERT_NO_FATAL_FAILURE(MakeSlowDocument());
    }
    void TearDown() override {
        if (sender_.joinable()) {
            step_.store(kSteps);
            step_.notify_all();
            sender_.join();
        }
        if (app_)
            Window().CloseWithoutPrompt();
        Stop();
    }

    CSettings& Settings() { return *State().GetSettings(); }
    CSingleFormulaWnd& Single() { return app_->GetSingleFormulaFrame()->GetFormulaWindow(); }
    // A save's write is waited for: the file is then whole.
    bool Run(FrameCommand command) {
        const bool ran = Window().RunCommand(static_cast<std::int32_t>(command));
        Window().FinishSave();
        return ran;
    }

    static void BigOperator(FormulaWindowState& state, FormulaNodeType type,
                            std::initializer_list<std::u16string_view> parts) {
        state.AppendFormula(test::MakeBigOperator(state, type, parts));
    }

    // Sums of many terms, each made an equation by a click at its end and
    // "=", saved through Save As as the document Open and the hand-overs
    // bring back.
    void MakeSlowDocument() {
        const fs::path slow = config_.Home() / "slow.tqx";
        {
            gfx::FakeTextMetrics metrics;
            RecordingMessageTarget messages;
            FormulaWindowState writer(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
            BigOperator(writer, NODE_TYPE_SUM, {u"n", u"1", u"300000", u"n"});
            BigOperator(writer, NODE_TYPE_PRODUCT, {u"k", u"1", u"200000", u"1"});
            BigOperator(writer, NODE_TYPE_SUM, {u"m", u"2", u"250000", u"m"});
            WindowDocument document(writer);
            std::u16string path = slow.u16string();
            ASSERT_TRUE(document.SaveDocument(path));
        }
        answers_.openPath = slow.u16string();
        ASSERT_TRUE(Run(FrameCommand::DocOpen));
        ASSERT_EQ(Window().GetDocument().GetPath(), slow.u16string());
        for (std::int32_t i = 0; i < 3; ++i) {
            NodeRect rect;
            {
                CriticalSectionGuard guard(State().GetLock());
                rect = State().GetFormula(i)->GetRect();
            }
            QTest::mouseClick(&Formulas(), Qt::LeftButton, {},
                              QPoint(rect.right - 1, (rect.top + rect.bottom) / 2));
            QTest::keyClicks(&Formulas(), "=");
        }
        {
            CriticalSectionGuard guard(State().GetLock());
            for (std::int32_t i = 0; i < 3; ++i)
                ASSERT_NE(State().GetFormula(i)->FindNodeOfType(NODE_TYPE_EQUATION), nullptr) << i;
        }
        answers_.savePath = seed_.u16string();
        ASSERT_TRUE(Run(FrameCommand::DocSaveAs));
        ASSERT_TRUE(fs::exists(seed_));
        answers_.savePath.reset();
        answers_.save = DocumentDialogs::SaveAnswer::kNo;
        for (int i = 0; i < kHandovers; ++i) {
            // Every third one names no file: it opens nothing and is listed.
            const fs::path handed = config_.Home() / ("handed" + std::to_string(i) + ".tqx");
            if (i % 3 != 2)
                fs::copy_file(seed_, handed);
            handed_.push_back(handed.u16string());
        }
    }

    // A second start in a thread of its own: each hand-over once the GUI
    // thread got far enough into its steps.
    void StartSender() {
        sender_ = std::thread([this] {
            for (int i = 0; i < kHandovers; ++i) {
                const int due = (i + 1) * kSteps / (kHandovers + 1);
                for (int now = step_.load(); now < due; now = step_.load())
                    step_.wait(now);
                SingleInstance second(config_.RuntimeFolder());
                if (second.Claim() == SingleInstance::Role::kSecond && second.Send(handed_[i]))
                    sent_.fetch_add(1);
            }
        });
    }

    // The settings dialog's user: include lists changed now and then.
    bool EditSettings() {
        switch (settingsRuns_ % 4) {
            case 0:
                Settings().UseIncludeFiles = {Settings().UseIncludeFiles.front() ? 0 : 1};
                break;
            case 1:
                Settings().IncludeFiles = {include_.u16string(), otherInclude_.u16string()};
                Settings().UseIncludeFiles = {1, 1};
                break;
            case 2:
                Settings().IncludeFiles = {include_.u16string()};
                Settings().UseIncludeFiles = {1};
                break;
            default:
                // Nothing changed: laid out only.
                break;
        }
        return settingsRuns_ % 5 != 4;
    }

    void Step(std::mt19937& random) {
        auto roll = [&](int count) {
            return std::uniform_int_distribution<int>(0, count - 1)(random);
        };
        CFormulaWnd& window = roll(4) == 0 ? static_cast<CFormulaWnd&>(Single()) : Formulas();
        const int kind = roll(100);
        if (State().GetEngine().GetPendingCount() > 0)
            ++busySteps_;
        if (kind < 30) {
            QTest::keyClicks(&window, kTyped[roll(std::size(kTyped))]);
            // Now and then a suggestion shown is taken with Enter.
            if (window.GetState().GetSuggestionPopup().IsShown() && roll(2)) {
                QTest::keyClick(&window, Qt::Key_Return);
                ++suggestionsTaken_;
            }
        } else if (kind < 44) {
            QTest::keyClick(&window, kEdits[roll(std::size(kEdits))]);
        } else if (kind < 52) {
            QTest::keyClick(&window, roll(3) == 0 ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
        } else if (kind < 62) {
            Hover(roll);
        } else if (kind < 68) {
            ASSERT_TRUE(Run(roll(2) ? FrameCommand::Settings : FrameCommand::SettingsAlt));
        } else if (kind < 76) {
            const int choice = roll(3);
            if (choice == 0) {
                ASSERT_TRUE(Run(FrameCommand::DocNew));
            } else {
                answers_.openPath = choice == 1 ? seed_.u16string() : handed_[0];
                ASSERT_TRUE(Run(FrameCommand::DocOpen));
            }
        } else if (kind < 82) {
            Choose(Tasks().CategoryBox(), u"Physics");
            Choose(Tasks().SubCategoryBox(), u"Kinematics");
            Choose(Tasks().TaskBox(), u"Motion");
            if (roll(2))
                Choose(Tasks().VariantBox(), u"fast");
        } else if (kind < 90) {
            const bool physics = roll(2);
            Choose(Symbols().CategoryBox(), physics ? u"Physics" : u"Names");
            Choose(Symbols().FileBox(), physics ? u"constants" : u"aliases");
            if (roll(2))
                Choose(Symbols().SymbolBox(), physics ? u"twice" : u"vtwob");
        } else if (kind < 95) {
            ASSERT_TRUE(Run(FrameCommand::Calculate));
        } else {
            QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
        }
    }

    // The pointer on one of the main window's results; the balloon's delay
    // ends at once, and now and then the balloon goes again.
    template <typename Roll>
    void Hover(Roll& roll) {
        std::vector<QPoint> points;
        {
            CriticalSectionGuard guard(State().GetLock());
            for (CFormulaTree* formula : State().GetVisibleFormulas()) {
                std::vector<CNumberTypeFormulaNode*> results;
                CollectResults(*formula->GetRoot(), results);
                for (const CNumberTypeFormulaNode* result : results) {
                    const NodeRect r = result->GetSubtreeRect().RoundedPixels();
                    points.emplace_back((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                }
            }
        }
        if (points.empty())
            return;
        const QPoint point = points[roll(static_cast<int>(points.size()))];
        const QPoint global = Formulas().mapToGlobal(point);
        cursor_ = {global.x(), global.y()};
        QMouseEvent move(QEvent::MouseMove, point, global, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&Formulas(), &move);
        if (tip_->IsDelayRunning()) {
            tip_->OnDelayElapsed();
            ++previews_;
        }
        if (roll(3) == 0)
            tip_->Hide();
    }

    static void CollectResults(CFormulaNode& node, std::vector<CNumberTypeFormulaNode*>& found) {
        if (auto* result = dynamic_cast<CNumberTypeFormulaNode*>(&node)) {
            found.push_back(result);
            return;
        }
        for (const auto& row : node.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                CollectResults(*row->GetAt(i), found);
    }

    // Visible results still waiting, and what is wrong: a result showing
    // nothing.
    struct Count {
        int results = 0;
        int waiting = 0;
        std::string wrong;
    };
    static Count Check(FormulaWindowState& state) {
        CriticalSectionGuard guard(state.GetLock());
        const std::vector<CFormulaTree*>& visible = state.GetVisibleFormulas();
        Count count;
        for (std::int32_t f = 0; f < state.GetFormulaCount(); ++f) {
            CFormulaTree* formula = state.GetFormula(f);
            const bool seen = std::find(visible.begin(), visible.end(), formula) != visible.end();
            std::vector<CNumberTypeFormulaNode*> results;
            CollectResults(*formula->GetRoot(), results);
            for (CNumberTypeFormulaNode* result : results) {
                ++count.results;
                const std::u16string shown = test::ShownResult(*result);
                if (shown.empty() || shown == u"<no holder>")
                    count.wrong += "a result of formula " + std::to_string(f) + " shows nothing; ";
                else if (shown == u"~" && seen)
                    ++count.waiting;
            }
        }
        return count;
    }

    test::Answers answers_;
    std::vector<std::int32_t> boxes_;
    int settingsRuns_ = 0;
    CResultToolTip* tip_ = nullptr;
    gfx::Point cursor_;
    int previews_ = 0;
    int suggestionsTaken_ = 0;
    // Steps begun while the worker had work: how much ran beside it.
    int busySteps_ = 0;
    fs::path include_ = config_.Home() / "include" / "inc.tqx";
    fs::path otherInclude_ = config_.Home() / "include" / "more.tqx";
    fs::path seed_ = config_.Home() / "seed.tqx";
    std::vector<std::u16string> handed_;
    std::atomic<int> step_ = 0;
    std::atomic<int> sent_ = 0;
    std::thread sender_;
};

TEST_F(ShellStressTest, TheProgramStaysWholeWhileTheWorkerEvaluates) {
    std::mt19937 random(58);
    StartSender();
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(Step(random));
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "no box or menu waits";
        step_.store(step + 1);
        step_.notify_all();
    }
    sender_.join();
    EXPECT_EQ(sent_.load(), kHandovers);
    // Every hand-over reached the frame, which lists it even when it names
    // no file.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::u16string>& recent = Settings().RecentFiles;
            return app_->GetHandover().Waiting() == 0 &&
                   std::all_of(handed_.begin(), handed_.end(), [&](const std::u16string& path) {
                       return std::find(recent.begin(), recent.end(), path) != recent.end();
                   });
        },
        kLimitMs));

    // The worker finishes what the windows show, and they show it.
    Count main;
    Count single;
    const bool settled = QTest::qWaitFor(
        [&] {
            main = Check(State());
            single = Check(Single().GetState());
            return main.waiting == 0 && single.waiting == 0;
        },
        kLimitMs);
    EXPECT_TRUE(settled) << main.waiting << " + " << single.waiting << " results still wait";
    EXPECT_EQ(main.wrong, "");
    EXPECT_EQ(single.wrong, "");
    EXPECT_GT(main.results + single.results, 0);
    // The commands were exercised, not only asked for.
    EXPECT_GT(settingsRuns_, 0);
    EXPECT_GT(previews_, 0);
    EXPECT_GT(suggestionsTaken_, 0);
    RecordProperty("busy_steps", busySteps_);
    RecordProperty("settings_runs", settingsRuns_);
    RecordProperty("previews", previews_);
    RecordProperty("suggestions_taken", suggestionsTaken_);
}

}  // namespace
}  // namespace tq
