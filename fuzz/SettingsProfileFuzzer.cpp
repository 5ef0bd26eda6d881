// Any bytes as the user's options profile, on the offscreen platform: the
// settings load it, the main frame restores its place and layout from it,
// the settings dialog opens, shows every page and is confirmed (cancelled
// when a page refuses), and the settings are saved, loaded again and saved
// again. Every option loads within its rule, the lists within their caps;
// the second save is the first byte for byte; the frame and the dialog lie
// on a screen.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "OffscreenApplication.h"
#include "ProcessLifetime.h"
#include "formula/FormulaFakes.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "settings/CSettings.h"
#include "settings/OptionTable.h"
#include "settings_dialog/CSettingsDialog.h"
#include "shell/CMainFrame.h"
#include "shell/FakeTray.h"

namespace {

using namespace tq;

class SilentBoxes final : public SettingsMessageBoxes {
public:
    void Show(std::int32_t, const std::u16string&) override {}
};
class NoFolder final : public FolderDialog {
public:
    std::optional<std::u16string> AskFolder(const std::u16string&, const std::u16string&) override {
        return std::nullopt;
    }
};
class NoFile final : public OpenFileDialog {
public:
    std::optional<std::u16string> AskOpenPath(const std::u16string&) override {
        return std::nullopt;
    }
};
class NoColour final : public ColourDialog {
public:
    std::optional<ColorRef> AskColour(ColorRef, QWidget*) override { return std::nullopt; }
};

// Made once per process: the application, the temporary profile and
// resources, and the frame, whose message boxes show nothing.
class Environment {
public:
    Environment() {
        frame.GetFormulaWindow().GetState().SetMessageBoxes(std::make_unique<MessageBoxes>());
        frame.show();
    }

private:
    fuzz::OffscreenApplication application_;

public:
    test::FormulaServices services;
    CMainFrame frame{std::make_unique<test::FakeTray>()};
    SilentBoxes boxes;
    NoFolder folders;
    NoFile files;
    NoColour colours;
    SettingsDialogServices dialogServices{boxes, folders, files, colours};
};

Environment& Env() {
    static fuzz::ProcessLifetime<Environment> environment;
    return environment.Get();
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the profile from disk again, as a new process would.
void LoadFromDisk(const std::filesystem::path& file) {
    Profile::SelectApplicationProfile(file);
    SettingsRef()->Load();
}

// Whether every option lies within its rule and the lists within their caps.
class WithinRules {
public:
    template <typename Number>
    void operator()(std::u16string_view, std::u16string_view, const Number& field,
                    options::IntRule rule) {
        // Stored as 32 bits, whatever the field's signedness.
        const auto value = static_cast<std::int32_t>(field);
        within_ = within_ && value >= rule.low && value <= rule.high;
    }
    template <typename Rule>
    void operator()(std::u16string_view, std::u16string_view, const std::u16string& field,
                    Rule rule) {
        within_ = within_ && field.size() <= rule.longest;
    }
    bool Check(const SettingsValues& values) {
        options::ForEachOption(values, values, *this);
        unsigned places = 0;
        for (const ResultTypeParamsHeader* header :
             {static_cast<const ResultTypeParamsHeader*>(&values.RealParams),
              static_cast<const ResultTypeParamsHeader*>(&values.IntegerParams),
              static_cast<const ResultTypeParamsHeader*>(&values.RationalParams),
              static_cast<const ResultTypeParamsHeader*>(&values.ComplexParams)})
            places |= 1u << header->OrderPos;
        return within_ && places == 0xF &&
               values.RecentFiles.size() <= std::size_t{options::kMostRecentFiles} &&
               values.IncludeFiles.size() <= std::size_t{options::kMostIncludeFiles};
    }

private:
    bool within_ = true;
};

bool OnAScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(rect))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Environment& env = Env();
    const std::filesystem::path file = env.services.config.ProfileFile();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    LoadFromDisk(file);
    fuzz::Check(WithinRules().Check(SettingsRef()->GetValues()));

    env.frame.OpenStartupDocument({});
    fuzz::Check(OnAScreen(env.frame.geometry()));
    {
        CSettingsDialog dialog(env.dialogServices, &env.frame);
        dialog.show();
        fuzz::Check(OnAScreen(dialog.geometry()));
        for (QTreeWidgetItemIterator it(&dialog.Tree()); *it; ++it)
            dialog.Tree().setCurrentItem(*it);
        dialog.accept();
        if (dialog.isVisible())
            dialog.reject();
    }

    SettingsRef()->Save();
    const std::string first = ReadAll(file);
    LoadFromDisk(file);
    SettingsRef()->Save();
    fuzz::Check(ReadAll(file) == first);
    // What the frame and the dialog posted (repaints, the engine's notices,
    // deferred deletions) is handled now: left queued, each input would scan
    // all before it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

// fontconfig keeps what it caches for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
