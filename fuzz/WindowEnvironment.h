#pragma once
// The formula window the window's fuzz targets drive: its state on fake
// metrics with the services it needs, made once per process.

#include <cstdint>
#include <string>

#include "FormulaInvariants.h"
#include "FuzzInput.h"
#include "formula/FormulaFakes.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowCommands.h"
#include "platform/RecordingMessageTarget.h"

namespace tq::fuzz {

struct WindowEnvironment {
    test::FormulaServices services;
    gfx::FakeTextMetrics metrics;
    RecordingMessageTarget messages;
    FormulaWindowState window{messages.Handle(), metrics, CalcServiceRef::Worker::kNone};
};

inline WindowEnvironment& Window() {
    static WindowEnvironment environment;
    return environment;
}

// Empties a window as a run ends, so that each run frees what it made:
// libFuzzer runs every input again under its leak check when a run leaves
// more allocated than it found, which a document kept to the next run did.
class EmptiedAfterRun {
public:
    EmptiedAfterRun(FormulaWindowState& window, RecordingMessageTarget& messages)
        : window_(window), messages_(messages) {}
    EmptiedAfterRun(const EmptiedAfterRun&) = delete;
    EmptiedAfterRun& operator=(const EmptiedAfterRun&) = delete;
    ~EmptiedAfterRun() {
        CriticalSectionGuard guard(window_.GetLock());
        window_.GetHistory().Clear();
        window_.GetCaret().ClearCurrentStop();
        window_.ClearDocument();
        messages_.Take();
    }

private:
    FormulaWindowState& window_;
    RecordingMessageTarget& messages_;
};

// Any insert command (unnamed ones too) and the letters.
inline WindowCommand InsertCommandFrom(Input& in) {
    constexpr auto first = static_cast<std::int32_t>(WindowCommand::InsertPlus);
    constexpr auto last = static_cast<std::int32_t>(WindowCommand::EquationWholeFormula);
    constexpr auto letter = static_cast<std::int32_t>(WindowCommand::LetterFirst);
    constexpr auto letters = static_cast<std::int32_t>(WindowCommand::LetterLast) - letter + 1;
    const auto choice = static_cast<std::int32_t>(in.Choice(last - first + 1 + 2));
    if (choice > last - first)
        return static_cast<WindowCommand>(letter + static_cast<std::int32_t>(in.Choice(letters)));
    return static_cast<WindowCommand>(first + choice);
}

// Every document formula's key and nodes, to compare documents by.
inline std::string DumpDocument(const FormulaWindowState& window) {
    std::string dump;
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i)
        dump += std::to_string(window.GetFormula(i)->GetKey()) + ":" +
                Dump(*window.GetFormula(i)->GetRoot()) + "\n";
    return dump;
}

}  // namespace tq::fuzz
