#pragma once
// The settings dialog's message boxes and folder chooser as Qt dialogs over
// the window that is active when they are shown.

#include "settings_dialog/SettingsDialogServices.h"

namespace tq {

class QtSettingsMessageBoxes final : public SettingsMessageBoxes {
public:
    // The caption's string.
    static constexpr std::int32_t kCaption = 237;
    void Show(std::int32_t stringId, const std::u16string& text) override;
};

class QtFolderDialog final : public FolderDialog {
public:
    std::optional<std::u16string> AskFolder(const std::u16string& title,
                                            const std::u16string& initialFolder) override;
};

}  // namespace tq
