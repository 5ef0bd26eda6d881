#pragma once
// The document commands' questions as Qt's file dialogs and a message box
// over the program's window, offering documents first and any file second.

#include <QString>
#include <QWidget>

#include "shell/DocumentDialogs.h"

namespace tq {

class QtDocumentDialogs final : public DocumentDialogs {
public:
    // `owner` must outlive the dialogs.
    explicit QtDocumentDialogs(QWidget& owner) : owner_(owner) {}

    std::optional<std::u16string> AskOpenPath(const std::u16string& initialFolder) override;
    std::optional<std::u16string> AskSavePath(const std::u16string& initialFolder) override;
    SaveAnswer AskSaveChanges(const std::u16string& question) override;

private:
    QWidget& owner_;
};

}  // namespace tq
