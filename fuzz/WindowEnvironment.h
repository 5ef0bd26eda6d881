#pragma once
// The formula window the window's fuzz targets drive: its state on fake
// metrics with the services it needs, made once per process.

#include <cstdint>
#include <string>

#include "FormulaInvariants.h"
#include "formula/FormulaFakes.h"
#include "formula/window/FormulaWindowState.h"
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

// Every document formula's key and nodes, to compare documents by.
inline std::string DumpDocument(const FormulaWindowState& window) {
    std::string dump;
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i)
        dump += std::to_string(window.GetFormula(i)->GetKey()) + ":" +
                Dump(*window.GetFormula(i)->GetRoot()) + "\n";
    return dump;
}

}  // namespace tq::fuzz
