#pragma once
// Points the user's home, configuration, data, state and runtime folders and
// the application's options profile at a fresh temporary folder for the
// object's lifetime, so that options, the autostart entry, the files the
// program keeps (the single formula) and its one-instance socket never touch
// the real ones.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Profile.h"
#include "support/TestSupport.h"

namespace tq::test {

class ScopedUserConfig {
public:
    ScopedUserConfig()
        : home_("HOME"),
          config_("XDG_CONFIG_HOME"),
          data_("XDG_DATA_HOME"),
          state_("XDG_STATE_HOME"),
          runtime_("XDG_RUNTIME_DIR") {
        setenv("HOME", dir_.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigFolder().c_str(), 1);
        setenv("XDG_DATA_HOME", DataFolder().c_str(), 1);
        setenv("XDG_STATE_HOME", StateFolder().c_str(), 1);
        std::filesystem::create_directory(RuntimeFolder());
        std::filesystem::permissions(RuntimeFolder(), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
        Profile::SelectApplicationProfile(ProfileFile());
    }
    ~ScopedUserConfig() { Profile::SelectApplicationProfile(dir_.Path() / "unused.ini"); }
    ScopedUserConfig(const ScopedUserConfig&) = delete;
    ScopedUserConfig& operator=(const ScopedUserConfig&) = delete;

    const std::filesystem::path& Home() const { return dir_.Path(); }
    std::filesystem::path ConfigFolder() const { return dir_.Path() / "config"; }
    std::filesystem::path DataFolder() const { return dir_.Path() / "data"; }
    std::filesystem::path StateFolder() const { return dir_.Path() / "state"; }
    std::filesystem::path RuntimeFolder() const { return dir_.Path() / "runtime"; }
    std::filesystem::path ProfileFile() const { return ConfigFolder() / "Tarquil" / "Tarquil.ini"; }
    std::filesystem::path AutostartFile() const {
        return ConfigFolder() / "autostart" / "Tarquil.desktop";
    }

private:
    // Puts an environment variable back as it was.
    class Restore {
    public:
        explicit Restore(const char* name) : name_(name) {
            if (const char* value = std::getenv(name))
                value_ = value;
        }
        ~Restore() {
            if (value_)
                setenv(name_, value_->c_str(), 1);
            else
                unsetenv(name_);
        }

    private:
        const char* name_;
        std::optional<std::string> value_;
    };

    TempDir dir_;
    Restore home_;
    Restore config_;
    Restore data_;
    Restore state_;
    Restore runtime_;
};

}  // namespace tq::test
