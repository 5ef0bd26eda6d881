/*
 * Shows include files as rows that can be checked and edited, with a Browse button placed beside
 * the row being edited. Attach fills the rows from the snapshot; later changes stay in the rows,
 * where Rows reads them. For an edit the view asks Delegate for an editor, whose placing calls
 * EditorOpened and whose destruction calls EditorClosed, so editor_ is set and the button shown
 * just between the two. Browse ends a running edit through the delegate before it asks for a path
 * and writes the answer into the row.
 */
#include "controls/CFilesListBox.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "controls/CFilesListEdit.h"
#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"

namespace tq {

namespace {

constexpr int kBrowseWidth = 30;

}  // namespace

// The flag is cleared before the dialog runs, so a question that yields no path also uses up the
// start in the documents folder.
std::optional<std::u16string> AskIncludeFile(OpenFileDialog& dialog, SettingsOptions& snapshot) {
    std::u16string folder;
    if (snapshot.BrowseFromDocumentsFolder != 0) {
        folder = snapshot.DocumentsFolder;
        snapshot.BrowseFromDocumentsFolder = 0;
    }
    return dialog.AskOpenPath(folder);
}

// Makes the rows' editors, keeps what Escape leaves, and tells the list when
// an editor opens and goes.
class CFilesListBox::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CFilesListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // The view owns it as its Qt parent and destroys it through us.
        return std::make_unique<CFilesListEdit>(parent).release();
    }

    // The style gives the rectangle of the row's text, without the check box, and its right edge
    // is cut so that the button fits inside the viewport. In a viewport 200 wide the label ends at
    // 169 at most, and the button then covers 170 to 199. The base is not called; EditorOpened
    // places both widgets.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        QRect label = widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        label.setRight(std::min(label.right(), list_.viewport()->width() - kBrowseWidth - 1));
        list_.EditorOpened(static_cast<CFilesListEdit*>(editor), label);
    }

    // The list drops its pointer and hides the button before the base disposes of the editor, so
    // Editor() does not return a widget that is going away.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        list_.EditorClosed();
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Ends an edit keeping the text.
    void Finish(QWidget* editor) {
        // The commit must come first: it makes the view copy the editor's text into the row, and
        // closing lets the editor go.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Escape is caught ahead of the base filter, which would close the editor and drop the
        // typed text. Other keys and events keep Qt's handling.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (auto* editor = qobject_cast<QWidget*>(object)) {
                Finish(editor);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    CFilesListBox& list_;
};

CFilesListBox::CFilesListBox(QWidget* parent) : QListWidget(parent), browse_(viewport()) {
    // The view does not take ownership of a delegate; this one goes with the list because the list
    // is its parent. Browse casts itemDelegate() back to Delegate, so no delegate of another type
    // may be set.
    setItemDelegate(std::make_unique<Delegate>(*this).release());
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    browse_.setText(ResourceText(kBrowseTextId));
    browse_.setProperty(kCtrlIdProperty, kBrowseId);
    // The edit keeps the focus while the button is pressed.
    browse_.setFocusPolicy(Qt::NoFocus);
    browse_.hide();
    connect(&browse_, &QPushButton::pressed, this, [this] { Browse(); });
}

CFilesListBox::~CFilesListBox() = default;

void CFilesListBox::Attach(SettingsOptions& snapshot, OpenFileDialog& dialog) {
    snapshot_ = &snapshot;
    dialog_ = &dialog;
    clear();
    for (std::size_t i = 0; i < snapshot.IncludeFiles.size(); ++i) {
        // The size test must stand before the indexing, since the flags may be fewer than the
        // names.
        const bool used = i < snapshot.UseIncludeFiles.size() && snapshot.UseIncludeFiles[i] != 0;
        AppendRow(snapshot.IncludeFiles[i], used);
    }
}

void CFilesListBox::AppendRow(const std::u16string& path, bool used) {
    // The list owns the row.
    auto* row = std::make_unique<QListWidgetItem>(QString::fromStdU16String(path)).release();
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                  Qt::ItemIsEditable);
    row->setCheckState(used ? Qt::Checked : Qt::Unchecked);
    addItem(row);
}

std::vector<CFilesListBox::Row> CFilesListBox::Rows() const {
    std::vector<Row> rows;
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem* row = item(i);
        rows.push_back({row->text().toStdU16String(), row->checkState() == Qt::Checked});
    }
    return rows;
}

// The lowest index is searched for because selectedItems() promises no row order. A negative first
// means that no row was seen yet, and it is also the result for an empty selection.
int CFilesListBox::SelectedRow() const {
    int first = -1;
    for (const QListWidgetItem* row : selectedItems()) {
        const int index = this->row(row);
        if (first < 0 || index < first)
            first = index;
    }
    return first;
}

void CFilesListBox::RemoveSelected() {
    const int selected = SelectedRow();
    // takeItem ends the list's ownership, so the unique_ptr is what destroys the row.
    if (selected >= 0)
        const std::unique_ptr<QListWidgetItem> removed(takeItem(selected));
}

// Text and check state are exchanged while the items stay in their places. Without a selection
// from is -1, and a step of 1 would give row 0 as a valid target, so from is tested by itself. In
// a list of three, moving row 2 by 1 gives 3, which equals count(), and nothing happens.
void CFilesListBox::MoveSelected(int by) {
    const int from = SelectedRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= count())
        return;
    QListWidgetItem* a = item(from);
    QListWidgetItem* b = item(to);
    const QString text = a->text();
    const Qt::CheckState state = a->checkState();
    a->setText(b->text());
    a->setCheckState(b->checkState());
    b->setText(text);
    b->setCheckState(state);
    // The selection follows the moved path, so repeated calls carry the same path further.
    setCurrentRow(to);
}

// The view may place an open editor again, for instance after a resize, so this can run several
// times in one edit and must stay repeatable.
void CFilesListBox::EditorOpened(CFilesListEdit* editor, const QRect& label) {
    editor_ = editor;
    editor->SetLabelRect(label);
    browse_.setGeometry(label.right() + 1, label.top(), kBrowseWidth, label.height());
    browse_.show();
    browse_.raise();
}

void CFilesListBox::EditorClosed() {
    editor_ = nullptr;
    browse_.hide();
}

void CFilesListBox::Browse() {
    const int selected = SelectedRow();
    // The edit ends first, keeping what was typed.
    if (editor_)
        static_cast<Delegate*>(itemDelegate())->Finish(editor_);
    if (!snapshot_ || !dialog_ || selected < 0)
        return;
    // Without an answer the row keeps its text. The check state is left alone in both cases.
    if (const std::optional<std::u16string> path = AskIncludeFile(*dialog_, *snapshot_))
        item(selected)->setText(QString::fromStdU16String(*path));
}

}  // namespace tq
