/*
 * Opens the resource library in the program folder, installs it for the application, then selects
 * the profile file.
 */
#include "platform/ApplicationServices.h"

#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"

namespace tq {

bool StartApplicationServices(const std::filesystem::path& programFolder,
                              const std::filesystem::path& profileFile) {
    std::shared_ptr<const ResourceLibrary> library;
    try {
        library =
            std::make_shared<const ResourceLibrary>(programFolder / ResourceLibrary::kFileName);
    } catch (const ResourceLibraryError&) {
        // Nothing has been installed or selected yet; exceptions of other types pass to the
        // caller.
        return false;
    }
    ResourceLibrary::InstallApplicationLibrary(std::move(library));
    Profile::SelectApplicationProfile(profileFile);
    return true;
}

}  // namespace tq
