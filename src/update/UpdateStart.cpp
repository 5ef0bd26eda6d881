/*
 * Connects the settings with an update run: PrepareUpdateRun copies what the worker needs, so it
 * never reads the settings itself, and RegisterNewValues later enters the downloaded values files.
 */
#include "update/UpdateStart.h"

#include "platform/SystemFolders.h"
#include "settings/CSettings.h"
#include "text/StringHelpers.h"

namespace tq {

std::string DataVersion() {
    return TQ_DATA_VERSION;
}

std::optional<UpdateRunConfig> PrepareUpdateRun(CSettings& settings, std::uint32_t now) {
    std::string server = Utf16ToUtf8(settings.UpdateServer);
    if (!server.empty() && server.back() != '/')
        server += '/';
    const auto userData = UserProgramDataFolder();
    if (settings.CheckForUpdates == 0 || !IsUpdateServerAddress(server) || !userData ||
        !IsUpdateDue(settings.LastUpdate, now))
        return std::nullopt;
    UpdateRunConfig config;
    config.server = std::move(server);
    config.programId = Utf16ToUtf8(settings.ProgramId);
    config.version = DataVersion();
    config.userData = *userData;
    config.installData = InstallFolder();
    config.lastUpdate = settings.LastUpdate;
    config.now = now;
    // Reached only when a run is really handed out; a refusal above leaves the day open.
    settings.LastUpdate = now;
    return config;
}

void RegisterNewValues(CSettings& settings, const UpdateOutcome& outcome) {
    std::int32_t at = 0;
    // The rising index keeps the run's order; inserting each file at 0 would reverse it.
    for (const auto& file : outcome.newValues)
        settings.InsertIncludeFile(file.u16string(), at++);
    if (!outcome.newValues.empty())
        settings.Save();
}

}  // namespace tq
