#pragma once
// The formula window the window's fuzz targets drive: its state on fake
// metrics with the services it needs, made once per process.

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

}  // namespace tq::fuzz
