#pragma once
// The owner's side of an update run, on the UI thread: whether to start one
// and with what copies, and the registration of what it downloaded.

#include <cstdint>
#include <optional>
#include <string>

#include "update/CUpdateAgent.h"

namespace tq {

class CSettings;

// The version whose files the server is asked for: the program's major.minor.
std::string DataVersion();

// A run's copies when CheckForUpdates is on, "UpdateServer" is an https
// address and the last run lies on an earlier UTC day; "LastUpdate" is then
// set to `now`, so that a run that fails still counts for the day.
std::optional<UpdateRunConfig> PrepareUpdateRun(CSettings& settings, std::uint32_t now);

// Registers the new values files as include files at the front, in the
// order the run found them, and saves the settings.
void RegisterNewValues(CSettings& settings, const UpdateOutcome& outcome);

}  // namespace tq
