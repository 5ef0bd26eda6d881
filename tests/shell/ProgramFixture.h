#pragma once
// The program as `tarquil` starts it, in a temporary profile on the offscreen
// screen with a fake tray: its main frame, formulas typed into it by keys,
// and what the engine stores and the result nodes show.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "FakeTray.h"
#include "engine/AutoExpression.h"
#include "engine/ParserExpression.h"
#include "formula/ShownResult.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "settings/ScopedUserConfig.h"
#include "shell/CMainFrame.h"
#include "shell/CTarquilApp.h"
#include "shell/FrameParts.h"
#include "support/TestSupport.h"

namespace tq::test {

// The desktop's services with the fake tray in the frame they make.
class TrayServices final : public StartupServices {
public:
    explicit TrayServices(bool available)
        : available_(available), tray_(std::make_unique<FakeTray>()) {
        tray_->available = available;
    }
    // Until the frame is made, which takes it.
    FakeTray& GetTray() { return *tray_; }
    bool IsTrayAvailable() const override { return available_; }
    std::unique_ptr<CMainFrame> MakeFrame() override {
        return std::make_unique<CMainFrame>(std::move(tray_));
    }

private:
    bool available_;
    std::unique_ptr<FakeTray> tray_;
};

class ProgramFixture : public ::testing::Test {
protected:
    // The display text of a new document's empty formula: its placeholder.
    static constexpr char16_t kEmptyFormula[] = u" ";
    // Long enough for a loaded machine; a wait ends as soon as what it waits
    // for holds.
    static constexpr int kPatience = 20000;

    // Starts the program as its command line would; the window active.
    void Start(const std::vector<std::u16string>& parameters = {}) {
        ClearEarlierQuit();
        auto services = std::make_unique<TrayServices>(trayAvailable_);
        tray_ = &services->GetTray();
        app_ = std::make_unique<CTarquilApp>(std::move(services));
        ASSERT_EQ(app_->InitInstance(parameters), CTarquilApp::Outcome::kRun);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }
    // Ends the program as closing it does, after its window was closed.
    void Stop() {
        app_.reset();
        tray_ = nullptr;
    }

    // An earlier program of this process that closed its window with no
    // event loop running left Qt's quit asked: every modal dialog's loop
    // would end at once. The application's own loop, run once, clears it.
    static void ClearEarlierQuit() {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    CMainFrame& Window() const { return *app_->GetMainWindow(); }
    CFormulaWnd& Formulas() const { return Window().GetFormulaWindow(); }
    FormulaWindowState& State() const { return Formulas().GetState(); }

    // The display text of a document formula.
    std::u16string Text(std::int32_t index = 0) const {
        std::u16string text;
        std::int32_t position = 0;
        AppendDisplayText(*State().GetFormula(index)->GetRoot(), &text, &position);
        return text;
    }
    // The formula's equation; null when it holds none.
    CEquationFormulaNode* Equation(std::int32_t index = 0) const {
        return static_cast<CEquationFormulaNode*>(
            State().GetFormula(index)->FindNodeOfType(NODE_TYPE_EQUATION));
    }
    // The engine holds a finished record for the result.
    bool Stored(const CNumberTypeFormulaNode& result) const {
        const ExpressionKey key{result.GetFormulaKey(), result.GetNodeId()};
        if (result.GetType() == NODE_TYPE_AUTO_ADVANCE) {
            AutoExpression record;
            return State().GetEngine().GetAutoResult(key, record) && record.IsDone();
        }
        ParserExpression record;
        return State().GetEngine().GetResult(key, record) && record.IsDone();
    }
    // What a result shows: its holder's nodes' texts joined by blanks.
    static std::u16string Shown(const CNumberTypeFormulaNode& result) {
        return test::ShownResult(result);
    }

    // Waits until the engine has stored the first formula's first result and
    // the window, on the engine's notice, shows it in place of the pending
    // "~".
    ::testing::AssertionResult WaitForTheResult() {
        return WaitForTheResult([&]() -> CNumberTypeFormulaNode* {
            CEquationFormulaNode* equation = Equation();
            return equation ? equation->GetResult(0) : nullptr;
        });
    }
    // The same for the result `result` finds, null while there is none.
    template <typename Find>
    ::testing::AssertionResult WaitForTheResult(Find result) {
        if (!QTest::qWaitFor([&] { return result() && Stored(*result()); }, kPatience))
            return ::testing::AssertionFailure() << "the engine stored no result";
        if (!QTest::qWaitFor([&] { return Shown(*result()) != u"~"; }, kPatience))
            return ::testing::AssertionFailure() << "the stored result is not shown";
        return ::testing::AssertionSuccess();
    }
    std::u16string ShownResult() const { return Shown(*Equation()->GetResult(0)); }
    static bool ShowsFive(const std::u16string& shown) { return test::ShowsFive(shown); }

    ScopedUserConfig config_;
    std::unique_ptr<CTarquilApp> app_;
    // Whether the next start finds a tray; the tray of the running program.
    bool trayAvailable_ = true;
    FakeTray* tray_ = nullptr;
};

}  // namespace tq::test
