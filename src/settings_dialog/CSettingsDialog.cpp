/*
 * Runs the options dialog: a tree of rows and, beside it, one property page at a time over a
 * shared snapshot of the settings. The constructor turns the page table into entries_, builds the
 * tree from them and selects the first row; that selection change is what creates and shows a
 * page. Moving to another row first validates the page being left and returns to it on refusal.
 * The settings themselves change only when accept has taken the values of the created pages into
 * values_, while done stores the window position however the dialog ends.
 */
#include "settings_dialog/CSettingsDialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "controls/DialogTemplate.h"
#include "platform/Profile.h"
#include "resources/CStringTable.h"
#include "settings_dialog/SettingsPageTable.h"

namespace tq {

namespace {

constexpr std::int32_t kOkId = 1;
constexpr std::int32_t kCancelId = 2;
constexpr std::int32_t kTopLevel = -1;
// Under this role an item carries its row's index in entries_. An index stays right when the
// vector reallocates; a pointer to the entry would not.
constexpr int kEntryRole = Qt::UserRole;

constexpr std::u16string_view kTop = u"top";
constexpr std::u16string_view kLeft = u"left";
constexpr std::u16string_view kBottom = u"bottom";
constexpr std::u16string_view kRight = u"right";

}  // namespace

// Rectangles are half-open: right and bottom lie one past the last pixel. On a primary screen from
// 0 to 1920, a dialog 600 wide centres at 0 + 960 - 300 = 660 and spans 660 to 1260. Top and left
// fall back separately, so a stored left is kept when only the top is absent.
FrameRect SettingsDialogPlacement(std::optional<std::int32_t> top, std::optional<std::int32_t> left,
                                  std::int32_t width, std::int32_t height,
                                  const ScreenLayout& screens, const MinimumSize& minimum) {
    const FrameRect& primary = screens.primary;
    const std::int32_t centredLeft =
        static_cast<std::int32_t>(primary.left + primary.Width() / 2 - width / 2);
    const std::int32_t centredTop =
        static_cast<std::int32_t>(primary.top + primary.Height() / 2 - height / 2);
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return FrameRect{x, y, x + width, y + height};
    };
    FrameRect rect = at(left.value_or(centredLeft), top.value_or(centredTop));
    // The comparisons are strict, so merely touching an edge is not enough: beside a screen whose
    // right is 1920, a left of 1920 is off it and 1919 still meets it.
    const bool shown =
        std::any_of(screens.screens.begin(), screens.screens.end(), [&](const ScreenArea& screen) {
            const FrameRect& a = screen.available;
            return rect.left < a.right && a.left < rect.right && rect.top < a.bottom &&
                   a.top < rect.bottom;
        });
    if (!shown)
        rect = at(centredLeft, centredTop);
    // One shared pixel counts as shown, so a stored position needs the fitting as much as a
    // centred one.
    return FitOnScreens(rect, screens, {}, minimum);
}

CSettingsDialog::CSettingsDialog(const SettingsDialogServices& services, QWidget* parent)
    : QDialog(parent), services_(services), values_(settings_->GetValues()) {
    QWidget* body = LoadDialogTemplate(kTemplate, *this);
    const QSize templateSize = body->size();
    // The layout belongs to the dialog.
    auto* column = std::make_unique<QVBoxLayout>(this).release();
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    setWindowTitle(body->windowTitle());
    tree_ = &FindControl<QTreeWidget>(*body, kTemplate, kTreeId);
    pageFrame_ = FindControlById(*body, kPageFrameId);
    if (!pageFrame_)
        throw DialogTemplateError("dialog template 168 has no control 1009");
    // Every page fills the frame; only the shown one takes part.
    std::make_unique<QGridLayout>(pageFrame_).release()->setContentsMargins(0, 0, 0, 0);
    auto& ok = FindControl<QPushButton>(*body, kTemplate, kOkId);
    auto& cancel = FindControl<QPushButton>(*body, kTemplate, kCancelId);
    connect(&ok, &QPushButton::clicked, this, &CSettingsDialog::accept);
    connect(&cancel, &QPushButton::clicked, this, &CSettingsDialog::reject);

    // The table sets the order of the rows. A parent must come before its children, because
    // BuildTree looks for it among the earlier rows only.
    for (const SettingsPageRow& row : SettingsPageTable())
        AddPage(row.make, row.captionId, row.templateId, row.itemId, row.parentId);
    BuildTree();
    // Connected after BuildTree, so filling the tree runs no page code, and before the first
    // selection, whose signal creates the first page.
    connect(tree_, &QTreeWidget::currentItemChanged, this, &CSettingsDialog::OnCurrentItemChanged);
    if (QTreeWidgetItem* first = tree_->topLevelItem(0))
        tree_->setCurrentItem(first);
    tree_->setFocus();

    // Set before the resize, so a template smaller than 300 x 300 still opens at that size.
    setMinimumSize(kMinimumSize);
    resize(templateSize);
    // Must follow the resize: the placement is worked out from the current width and height.
    RestorePosition();
}

// The pages go before the widgets that hold them.
CSettingsDialog::~CSettingsDialog() {
    // The entries own the pages, though the frame's layout has also made them child widgets.
    // Deleting them here detaches them, so the frame does not delete them again.
    entries_.clear();
}

void CSettingsDialog::AddPage(PageFactory make, std::int32_t captionId, std::int32_t templateId,
                              std::int32_t itemId, std::int32_t parentId) {
    AddPage(make, StringTableRef()->GetString(captionId), templateId, itemId, parentId);
}

void CSettingsDialog::AddPage(PageFactory make, std::u16string caption, std::int32_t templateId,
                              std::int32_t itemId, std::int32_t parentId) {
    // A group has a null factory and so a null page, which is tested before use. Appending may
    // move the entries, so pointers from Entry or CurrentEntry do not survive it.
    entries_.push_back(
        {make ? make(templateId) : nullptr, templateId, itemId, parentId, std::move(caption)});
}

// items_[i] must belong to entries_[i]; the push that ends each round keeps this, and the parent
// lookup and SelectItem rely on it. A parent id found in no earlier row leaves the row at the top
// level.
void CSettingsDialog::BuildTree() {
    tree_->clear();
    items_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const SettingsPageEntry& entry = entries_[i];
        QTreeWidgetItem* parent = nullptr;
        if (entry.parentId != kTopLevel) {
            for (std::size_t j = 0; j < i; ++j)
                if (entries_[j].itemId == entry.parentId)
                    parent = items_[j];
        }
        // The tree owns its items.
        auto item = std::make_unique<QTreeWidgetItem>(
            QStringList{QString::fromStdU16String(entry.caption)});
        item->setData(0, kEntryRole, static_cast<qulonglong>(i));
        QTreeWidgetItem* placed = item.get();
        if (parent)
            parent->addChild(item.release());
        else
            tree_->addTopLevelItem(item.release());
        items_.push_back(placed);
    }
    tree_->expandAll();
}

SettingsPageEntry* CSettingsDialog::EntryOf(const QTreeWidgetItem* item) {
    if (!item)
        return nullptr;
    const qulonglong index = item->data(0, kEntryRole).toULongLong();
    return index < entries_.size() ? &entries_[index] : nullptr;
}

SettingsPageEntry* CSettingsDialog::Entry(std::int32_t itemId) {
    for (SettingsPageEntry& entry : entries_)
        if (entry.itemId == itemId)
            return &entry;
    return nullptr;
}

SettingsPageEntry* CSettingsDialog::CurrentEntry() {
    return EntryOf(tree_->currentItem());
}

void CSettingsDialog::SelectItem(std::int32_t itemId) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].itemId == itemId)
            tree_->setCurrentItem(items_[i]);
}

void CSettingsDialog::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (reverting_)
        return;
    SettingsPageEntry* left = EntryOf(previous);
    SettingsPageEntry* entered = EntryOf(current);
    if (left && left != entered && left->page && left->page->IsCreated() &&
        !left->page->ValidatePage()) {
        // setCurrentItem signals at once and re-enters this slot. The flag makes that inner call
        // return, so the refusing page stays up and is not validated again.
        reverting_ = true;
        tree_->setCurrentItem(previous);
        reverting_ = false;
        return;
    }
    ShowPage(left, false);
    // A group has nothing to show, so the selection moves on to its first child; the nested call
    // for that child shows the page. A group without children leaves the frame empty.
    if (entered && entered->templateId == kGroupTemplate) {
        if (QTreeWidgetItem* first = current->child(0))
            tree_->setCurrentItem(first);
        return;
    }
    ShowPage(entered, true);
}

void CSettingsDialog::ShowPage(SettingsPageEntry* entry, bool show) {
    if (!entry || !entry->page)
        return;
    CDialogPropertyPage& page = *entry->page;
    if (!page.IsCreated()) {
        // Pages are created on first use. An unopened page never touches the snapshot.
        page.Create(*pageFrame_, values_, services_);
        static_cast<QGridLayout*>(pageFrame_->layout())->addWidget(&page, 0, 0);
        // Tab goes from the tree into the page, then on to the buttons.
        QWidget* previous = tree_;
        std::vector<QWidget*> chain;
        // The controls are collected first, because setTabOrder relinks the very chain this loop
        // walks. The walk ends at the first widget outside the page.
        for (QWidget* next = page.nextInFocusChain(); page.isAncestorOf(next);
             next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus)
                chain.push_back(next);
        for (QWidget* control : chain) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    page.setVisible(show);
    // Placed at once, not when the event loop comes round.
    if (show)
        pageFrame_->layout()->activate();
}

void CSettingsDialog::accept() {
    if (SettingsPageEntry* current = CurrentEntry();
        current && current->page && current->page->IsCreated() && !current->page->ValidatePage())
        return;
    // A refusal here returns before SetValues, so the settings keep their old values even if
    // earlier pages have already written to the snapshot.
    for (SettingsPageEntry& entry : entries_) {
        if (!entry.page || !entry.page->IsCreated())
            continue;
        if (!entry.page->UpdateData(true))
            return;
        entry.page->OnOK();
    }
    settings_->SetValues(values_);
    // On the disk at once: a crash or a kill later loses none of it.
    settings_->Save();
    QDialog::accept();
}

// Both accept and reject end here, and the position is read before the base class closes the
// window.
void CSettingsDialog::done(int result) {
    SavePosition();
    QDialog::done(result);
}

void CSettingsDialog::RestorePosition() {
    const auto profile = Profile::Application();
    // A value that is missing or no integer counts as not stored.
    constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();
    const auto stored = [&](std::u16string_view key) -> std::optional<std::int32_t> {
        const std::int32_t value = profile->GetInt(kPositionSection, key, kNone);
        if (value == kNone)
            return std::nullopt;
        return value;
    };
    // The frame is the desktop's, known once the dialog shows; the keeper
    // fits the dialog again then.
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    const FrameRect place =
        SettingsDialogPlacement(stored(kTop), stored(kLeft), width(), height(), CurrentScreens(),
                                {least.width(), least.height()});
    move(place.left, place.top);
    resize(static_cast<int>(place.Width()), static_cast<int>(place.Height()));
    std::make_unique<ScreenKeeper>(*this).release();
}

void CSettingsDialog::SavePosition() {
    const auto profile = Profile::Application();
    const QRect rect = frameGeometry();
    profile->WriteInt(kPositionSection, kTop, rect.top());
    profile->WriteInt(kPositionSection, kLeft, rect.left());
    // QRect's bottom is the last row inside: top 100 with height 400 gives 499, and 500 is stored
    // as the half-open edge.
    profile->WriteInt(kPositionSection, kBottom, rect.bottom() + 1);
    profile->WriteInt(kPositionSection, kRight, rect.right() + 1);
    profile->Flush();
}

}  // namespace tq
