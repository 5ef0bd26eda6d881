#pragma once
// Fakes of the frame's document dialogs, message boxes and settings dialog
// that answer as a test sets them and record what was asked.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"
#include "support/RecordedBoxes.h"

namespace tq::test {

// Answers as the test sets it, recording what was asked.
struct Answers {
    DocumentDialogs::SaveAnswer save = DocumentDialogs::SaveAnswer::kNo;
    std::optional<std::u16string> openPath;
    std::optional<std::u16string> savePath;
    int asked = 0;
    int openDialogs = 0;
    std::vector<std::u16string> saved;
};

class ScriptedDialogs final : public DocumentDialogs {
public:
    explicit ScriptedDialogs(Answers& answers) : answers_(answers) {}
    std::optional<std::u16string> AskOpenPath(const std::u16string&) override {
        ++answers_.openDialogs;
        return answers_.openPath;
    }
    std::optional<std::u16string> AskSavePath(const std::u16string&) override {
        return answers_.savePath;
    }
    DocumentDialogs::SaveAnswer AskSaveChanges(const std::u16string&) override {
        ++answers_.asked;
        return answers_.save;
    }

private:
    Answers& answers_;
};

// Edits the settings as the test says, then ends with OK or Cancel.
class FakeSettingsDialog final : public SettingsDialogService {
public:
    FakeSettingsDialog(std::function<bool()> run, int& runs) : run_(std::move(run)), runs_(runs) {}
    bool Run() override {
        ++runs_;
        return run_();
    }

private:
    std::function<bool()> run_;
    int& runs_;
};

}  // namespace tq::test
