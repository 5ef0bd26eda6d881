#pragma once
// The per-user options store: named sections of integer and text values, kept
// in an INI file under the user's config folder. Integers are 32-bit, texts
// UTF-16, names exactly as the callers spell them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Profile {
public:
    // The largest file read as a profile: far above what the program writes,
    // whose texts and lists have caps. A larger one is taken for damage or
    // an attack: renamed to its name + kSetAsideSuffix, kept for the user,
    // unread, and the profile starts empty.
    static constexpr std::uintmax_t kLargestFile = std::uintmax_t{8} << 20;
    static constexpr char kSetAsideSuffix[] = ".too-large";

    explicit Profile(const std::filesystem::path& file);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The stored integer, or `fallback` when the value is missing or not a
    // 32-bit integer.
    std::int32_t GetInt(std::u16string_view section, std::u16string_view key,
                        std::int32_t fallback) const;
    void WriteInt(std::u16string_view section, std::u16string_view key, std::int32_t value);

    std::u16string GetString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view fallback = {}) const;
    void WriteString(std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);

    bool HasKey(std::u16string_view section, std::u16string_view key) const;
    std::vector<std::u16string> Keys(std::u16string_view section) const;
    void DeleteKey(std::u16string_view section, std::u16string_view key);
    void DeleteSection(std::u16string_view section);

    // Writes pending changes to disk (atomically: the file is replaced whole).
    // Returns false when the file could not be written.
    bool Flush();

    const std::filesystem::path& File() const { return file_; }

    // Tarquil/Tarquil.ini in the user's config folder ($XDG_CONFIG_HOME or ~/.config).
    static std::filesystem::path DefaultFile();

    // The profile that start-up selects before any option is read; every
    // options store uses it. Selecting again replaces it (tests point it at a
    // temporary folder). Without a selection, DefaultFile() is used.
    static void SelectApplicationProfile(const std::filesystem::path& file);
    static std::shared_ptr<Profile> Application();

private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    // The Qt store behind the profile, out of sight of the including folders.
    struct Store;
    std::unique_ptr<Store> settings_;
};

}  // namespace tq
