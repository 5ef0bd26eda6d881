#pragma once
// The formula window widgets the widget fuzz targets drive, made once per
// process on the offscreen platform: the application, the test services,
// the main window without an engine worker (so that the same bytes always
// have the same effect) and its document, the single-formula window beside
// it on the same engine, a clipboard held in memory, and fake dialogs that
// answer what the running input tells them.

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "ProcessLifetime.h"
#include "formula/FormulaFakes.h"
#include "formula/window/MemoryClipboard.h"
#include "formula/window/ResultDialogs.h"
#include "formula/window/WindowClipboard.h"
#include "formula/window/WindowDocument.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "formula/window_ui/CSingleFormulaWnd.h"

namespace tq::fuzz {

// The precision the input chose; cancelled when none.
class AnsweringPrecisionDialog final : public PrecisionDialog {
public:
    explicit AnsweringPrecisionDialog(const std::optional<std::int32_t>& answer)
        : answer_(answer) {}
    std::optional<std::int32_t> Ask(std::int32_t) override { return answer_; }

private:
    const std::optional<std::int32_t>& answer_;
};

class WidgetEnvironment {
public:
    WidgetEnvironment() {
        QGuiApplication::clipboard()->clear();
        main.resize(400, 300);
        main.show();
        // The test's pointing device is made now, so that Qt's registry of
        // devices, made with it, is destroyed after the application at exit.
        QTest::mouseMove(&main, QPoint(0, 0));
        single.resize(300, 100);
        single.show();
        for (CFormulaWnd* window : {&main, static_cast<CFormulaWnd*>(&single)})
            window->GetResultCommands().SetPrecisionDialog(
                std::make_unique<AnsweringPrecisionDialog>(precisionAnswer));
    }

    // The precision dialog's next answer.
    std::optional<std::int32_t> precisionAnswer;
    // In memory, so that runs do not share the system's clipboard.
    test::MemoryClipboard clipboard;

private:
    fuzz::OffscreenApplication application_;

public:
    test::FormulaServices services;
    CFormulaWnd main{nullptr, CalcServiceRef::Worker::kNone};
    WindowDocument document{main.GetState()};
    // Made after the main window, so it shares that window's engine without
    // a worker.
    CSingleFormulaWnd single;
};

inline WidgetEnvironment& Widgets() {
    static ProcessLifetime<WidgetEnvironment> environment;
    return environment.Get();
}

}  // namespace tq::fuzz

// fontconfig keeps what it caches for the process's life, which the leak
// check would report with each new font. (A target includes this once.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
