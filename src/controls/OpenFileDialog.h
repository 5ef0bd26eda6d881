#pragma once
// The one question "which file to open?", asked by the document commands and
// by the include files' list and page. The program asks through Qt's file
// dialog, offering documents first and any file second; tests answer with a
// fake.

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace tq {

class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    // An existing file the user chose; nothing when the user cancelled. An
    // empty `initialFolder` starts where the dialogs last were.
    virtual std::optional<std::u16string> AskOpenPath(const std::u16string& initialFolder) = 0;
};

// The file dialogs' filters: every file, and the documents, chosen first.
extern const QString kAllFilesFilter;
extern const QString kDocumentFilter;

// Qt's open dialog over `owner` (null: the active window), with the two
// filters, documents preselected.
std::optional<std::u16string> AskOpenPathWithQt(QWidget* owner,
                                                const std::u16string& initialFolder);

class QtOpenFileDialog final : public OpenFileDialog {
public:
    // `owner` must outlive the dialog; null: the active window.
    explicit QtOpenFileDialog(QWidget* owner = nullptr) : owner_(owner) {}
    std::optional<std::u16string> AskOpenPath(const std::u16string& initialFolder) override {
        return AskOpenPathWithQt(owner_, initialFolder);
    }

private:
    QWidget* owner_;
};

}  // namespace tq
