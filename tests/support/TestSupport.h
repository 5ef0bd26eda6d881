#pragma once
// Shared helpers of the test suites: temporary folders and resource libraries.

#include <filesystem>
#include <memory>

#include "platform/ResourceLibrary.h"

namespace tq::test {

// A fresh folder, removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::filesystem::path FixtureLibraryFile();
std::filesystem::path RealLibraryFile();

// Installs a library as the application's for the object's lifetime and puts
// back what was there before.
class ScopedApplicationLibrary {
public:
    explicit ScopedApplicationLibrary(const std::filesystem::path& file);
    ~ScopedApplicationLibrary();
    const ResourceLibrary& Library() const { return *library_; }

private:
    std::shared_ptr<const ResourceLibrary> previous_;
    std::shared_ptr<const ResourceLibrary> library_;
};

}  // namespace tq::test
