/*
 * Returns at most two folders, the user's before the shipped one, because the listings that merge
 * them let the earlier folder win.
 */
#include "bars/BarFolders.h"

#include "settings/CSettings.h"
#include "text/StringHelpers.h"

namespace tq {

std::vector<std::filesystem::path> BarFolders(const CSettings& settings, BarFolder kind) {
    const bool tasks = kind == BarFolder::kTasks;
    const std::filesystem::path user(
        Utf16ToUtf8(tasks ? settings.TasksFolder : settings.ValuesFolder));
    const std::filesystem::path shipped =
        std::filesystem::path(Utf16ToUtf8(settings.InstallDir)) / (tasks ? "tasks" : "values");
    std::vector<std::filesystem::path> folders;
    if (!user.empty())
        folders.push_back(user);
    // The comparison is on normalised text, without asking the disk: "/a/./tasks" equals
    // "/a/tasks" and is listed once.
    if (!settings.InstallDir.empty() && user.lexically_normal() != shipped.lexically_normal())
        folders.push_back(shipped);
    return folders;
}

}  // namespace tq
