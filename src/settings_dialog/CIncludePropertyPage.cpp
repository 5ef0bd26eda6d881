/*
 * Edits the include files as rows of a list box and turns the rows back into the snapshot's two
 * vectors on OK.
 */
#include "settings_dialog/CIncludePropertyPage.h"

#include <QPushButton>

#include "controls/CFilesListBox.h"

namespace tq {

void CIncludePropertyPage::OnInitDialog() {
    UpdateData(false);
    auto& list = GetControl<CFilesListBox>(kListId);
    list.Attach(Values(), Services().files);
    // Lambdas without captures turn into plain function pointers, so one table and one connect
    // serve the four buttons.
    const struct {
        std::int32_t id;
        void (*run)(CIncludePropertyPage&, CFilesListBox&);
    } buttons[] = {
        {kAddId, [](CIncludePropertyPage& page, CFilesListBox&) { page.Add(); }},
        {kRemoveId, [](CIncludePropertyPage&, CFilesListBox& rows) { rows.RemoveSelected(); }},
        {kUpId, [](CIncludePropertyPage&, CFilesListBox& rows) { rows.MoveSelected(-1); }},
        {kDownId, [](CIncludePropertyPage&, CFilesListBox& rows) { rows.MoveSelected(1); }},
    };
    for (const auto& button : buttons) {
        // The table is gone once OnInitDialog returns, so `run` is captured by value; the list is
        // a control of the page and may be captured by reference.
        connect(&GetControl<QPushButton>(button.id), &QPushButton::clicked, this,
                [this, &list, run = button.run] { run(*this, list); });
    }
}

void CIncludePropertyPage::Add() {
    auto& list = GetControl<CFilesListBox>(kListId);
    // An empty answer leaves the list as it is.
    if (const std::optional<std::u16string> path = AskIncludeFile(Services().files, Values())) {
        list.AppendRow(*path, true);
        list.setCurrentRow(list.count() - 1);
    }
}

void CIncludePropertyPage::OnOK() {
    SettingsValues& values = Values();
    // The two vectors are rebuilt together, so that one index means the same row in both: a used A
    // followed by an unused B gives {A, B} and {1, 0}.
    values.IncludeFiles.clear();
    values.UseIncludeFiles.clear();
    for (const CFilesListBox::Row& row : GetControl<CFilesListBox>(kListId).Rows()) {
        values.IncludeFiles.push_back(row.path);
        values.UseIncludeFiles.push_back(row.used ? 1 : 0);
    }
}

}  // namespace tq
