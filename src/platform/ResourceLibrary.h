#pragma once
// The resource library: texts by numeric id and named data (layouts, images)
// packed into TarquilENG.rcc beside the program. Loaded once at start-up and
// read-only afterwards, so look-ups are safe from any thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class ResourceLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ResourceLibrary {
public:
    static constexpr const char* kFileName = "TarquilENG.rcc";

    // Opens and checks a library; throws ResourceLibraryError when the file is
    // missing, not a resource file, or lacks its string table.
    explicit ResourceLibrary(const std::filesystem::path& file);
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    // The whole text of a string id; nothing when the library has none.
    std::optional<std::u16string> FindString(std::int32_t id) const;
    // The bytes of a named entry (for example "images/34004.png").
    std::optional<std::vector<std::uint8_t>> FindData(std::string_view name) const;

    // How many FindString calls this library has answered.
    std::int64_t StringLookups() const { return lookups_.load(); }

    // The library the application loaded at start-up and keeps for the life of
    // the process; empty before start-up. Tests install fixture libraries.
    static void InstallApplicationLibrary(std::shared_ptr<const ResourceLibrary> library);
    static std::shared_ptr<const ResourceLibrary> Application();

private:
    std::filesystem::path file_;
    std::string root_;
    std::map<std::int32_t, std::u16string> strings_;
    mutable std::atomic<std::int64_t> lookups_{0};
};

// Parses the string table's text form: lines "id<TAB>text", '#' comments,
// escapes \t \n \\ in the text. Throws ResourceLibraryError on a malformed line.
std::map<std::int32_t, std::u16string> ParseStringTable(std::u16string_view text);

}  // namespace tq
