#pragma once
// The include files as a list: one row per path, its check box the use flag,
// the path edited in place (CFilesListEdit) with a Browse button beside it.
// Escape ends an edit keeping what was typed. Browse asks the open-file
// dialog, starting in the documents folder only the first time a settings
// dialog asks.

#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/OpenFileDialog.h"
#include "settings/SettingsValues.h"

namespace tq {

class CFilesListEdit;

// The path of an include file, asked with `dialog`: the first question of a
// snapshot starts in its documents folder and clears its first-browse flag.
std::optional<std::u16string> AskIncludeFile(OpenFileDialog& dialog, SettingsOptions& snapshot);

class CFilesListBox : public QListWidget {
public:
    // The Browse button's control id and text.
    static constexpr std::int32_t kBrowseId = 2;
    static constexpr std::int32_t kBrowseTextId = 342;

    struct Row {
        std::u16string path;
        bool used = false;
        bool operator==(const Row&) const = default;
    };

    explicit CFilesListBox(QWidget* parent = nullptr);
    ~CFilesListBox() override;

    // Fills the rows from the snapshot's include names and use flags (a name
    // without a flag is unchecked). Both must outlive the list.
    void Attach(SettingsOptions& snapshot, OpenFileDialog& dialog);
    std::vector<Row> Rows() const;
    void AppendRow(const std::u16string& path, bool used);
    // The first selected row; -1 when none is.
    int SelectedRow() const;
    void RemoveSelected();
    // Exchanges the selected row with the one above or below, which becomes
    // selected; nothing at the list's end.
    void MoveSelected(int by);

    QPushButton& BrowseButton() { return browse_; }
    // The editor while a path is edited; null otherwise.
    CFilesListEdit* Editor() const { return editor_; }

private:
    class Delegate;
    void Browse();
    void EditorOpened(CFilesListEdit* editor, const QRect& label);
    void EditorClosed();

    SettingsOptions* snapshot_ = nullptr;
    OpenFileDialog* dialog_ = nullptr;
    QPushButton browse_;
    CFilesListEdit* editor_ = nullptr;
};

}  // namespace tq
