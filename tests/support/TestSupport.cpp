/*
 * Gives tests a private folder on disk and a temporary swap of the application's resource library,
 * both undone by destructors. The two library paths are macros supplied by the build.
 */
#include "support/TestSupport.h"

#include <random>
#include <string>

namespace tq::test {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("tarquil-test-" + std::to_string(rd()));
        // False means the name already exists, so another number is drawn; other errors throw.
        if (std::filesystem::create_directory(path_))
            break;
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path FixtureLibraryFile() {
    return TQ_FIXTURE_RCC;
}
std::filesystem::path RealLibraryFile() {
    return TQ_REAL_RCC;
}

ScopedApplicationLibrary::ScopedApplicationLibrary(const std::filesystem::path& file)
    : previous_(ResourceLibrary::Application()),
      library_(std::make_shared<const ResourceLibrary>(file)) {
    ResourceLibrary::InstallApplicationLibrary(library_);
}

ScopedApplicationLibrary::~ScopedApplicationLibrary() {
    ResourceLibrary::InstallApplicationLibrary(previous_);
}

}  // namespace tq::test
