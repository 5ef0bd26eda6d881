#pragma once
// The questions the document commands ask the user: which file to open (the
// question the settings pages ask too), where to save, and whether to save a
// changed document first. The program asks through Qt's dialogs; tests answer
// with a fake.

#include <cstdint>
#include <optional>
#include <string>

#include "controls/OpenFileDialog.h"

namespace tq {

class DocumentDialogs : public OpenFileDialog {
public:
    enum class SaveAnswer : std::uint8_t { kYes, kNo, kCancel };

    // Like AskOpenPath, an empty `initialFolder` starts where the dialogs
    // last were. Confirms replacing an existing file before it answers.
    virtual std::optional<std::u16string> AskSavePath(const std::u16string& initialFolder) = 0;
    // `question` asks whether to save the changes.
    virtual SaveAnswer AskSaveChanges(const std::u16string& question) = 0;
};

}  // namespace tq
