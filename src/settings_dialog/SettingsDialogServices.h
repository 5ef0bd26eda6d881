#pragma once
// What the settings dialog's pages ask of the desktop: a message box (the
// program's caption, a warning sign), a folder chooser, a file to open, a
// colour, and whether it has a notification area. The program shows
// Qt's; tests answer with fakes.

#include <cstdint>
#include <optional>
#include <string>

#include "controls/ColourDialog.h"
#include "controls/OpenFileDialog.h"

namespace tq {

class SettingsMessageBoxes {
public:
    virtual ~SettingsMessageBoxes() = default;
    // `stringId` names the text's string, `text` is the formatted message.
    virtual void Show(std::int32_t stringId, const std::u16string& text) = 0;
};

class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // The chosen folder; nothing when the user cancelled.
    virtual std::optional<std::u16string> AskFolder(const std::u16string& title,
                                                    const std::u16string& initialFolder) = 0;
};

// The services one run of the dialog uses; they outlive it.
struct SettingsDialogServices {
    SettingsMessageBoxes& boxes;
    FolderDialog& folders;
    OpenFileDialog& files;
    ColourDialog& colours;
    // Whether the desktop has a notification area for the program's icon.
    bool trayAvailable = true;
};

}  // namespace tq
