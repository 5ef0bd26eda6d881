#pragma once
// Marks of the start-up's steps, so that a measurement of the whole start
// (scripts/startup-time.sh) can say which step takes the time: with
// TARQUIL_STARTUP_STEPS set, each mark writes "tarquil-step <name> <ns>" to
// the standard error, the time read from the monotonic clock; without it a
// mark does nothing.

#include <cstdint>

namespace tq {

// In the order start-up passes them.
enum class StartupStep : std::uint8_t {
    kMain,         // main entered: the program and its libraries loaded
    kApplication,  // the Qt application made: platform plugin and display
    kResources,    // the resource library, the profile, the instance check, the options
    kEngine,       // the main frame's view, its formula window and engine
    kBars,         // the toolbars, side bars, menu and keys
    kRead,         // a start-up document's file read (none for a new one)
    kUnits,        // the include files and the built-in units' values
    kDocument,     // the start-up document read and laid out
    kShown,        // the main frame shown
    kPainted,      // the first paint done
};

bool StartupStepsWanted();
void MarkStartupStep(StartupStep step);

}  // namespace tq
