/*
 * Edits the order and automatic use of four result types in a list, and each type's parameters on
 * a tab. The list writes straight into the snapshot; the tabs work on records of their own, which
 * ValidatePage copies over once the open tab passes. A row's index is also its order position, on
 * which OnItemChanged and Move rely. filling_ and revertingTab_ silence the signals that the
 * page's own changes cause.
 */
#include "settings_dialog/CResultTypesPropertyPage.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace tq {

namespace {

constexpr int kCheckColumn = 0;
constexpr int kTextColumn = 1;
constexpr int kCheckColumnWidth = 40;
constexpr int kTextColumnWidth = 200;
constexpr std::int32_t kCheckHeading = 337;
constexpr std::int32_t kTextHeading = 338;
// The tabs' texts, Real to Complex.
constexpr std::int32_t kFirstTabText = 333;

// The row text of a record's type code.
std::int32_t RowText(std::int32_t type) {
    // A code other than the three named gets the text of the complex type.
    switch (type) {
        case RESULT_TYPE_REAL:
            return 329;
        case RESULT_TYPE_INTEGER:
            return 330;
        case RESULT_TYPE_RATIONAL:
            return 331;
        default:
            return 332;
    }
}

}  // namespace

void CResultTypesPropertyPage::OnInitDialog() {
    order_ = &GetControl<QTreeWidget>(kOrderId);
    tabs_ = &GetControl<QTabWidget>(kTabsId);
    UpdateData(false);

    order_->setSelectionMode(QAbstractItemView::SingleSelection);
    order_->setSelectionBehavior(QAbstractItemView::SelectRows);
    order_->setHeaderLabels({QString::fromStdU16String(Strings().GetString(kCheckHeading)),
                             QString::fromStdU16String(Strings().GetString(kTextHeading))});
    order_->header()->setStretchLastSection(true);
    order_->setColumnWidth(kCheckColumn, kCheckColumnWidth);
    order_->setColumnWidth(kTextColumn, kTextColumnWidth);
    FillRows();
    connect(order_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
    connect(&GetControl<QPushButton>(kUpId), &QPushButton::clicked, this, [this] { Move(-1); });
    connect(&GetControl<QPushButton>(kDownId), &QPushButton::clicked, this, [this] { Move(1); });

    SettingsValues& values = Values();
    // The tab widget owns its pages.
    real_ = std::make_unique<CRealResultTabPage>(values.RealParams, tabs_).release();
    integer_ = std::make_unique<CIntegerResultTabPage>(values.IntegerParams, tabs_).release();
    rational_ = std::make_unique<CRationalResultTabPage>(values.RationalParams, tabs_).release();
    complex_ = std::make_unique<CComplexResultTabPage>(values.ComplexParams, tabs_).release();
    // The pages must stand in the order of the tab texts: index 0 takes string 333, index 3 takes
    // 336.
    tabPages_ = {real_, integer_, rational_, complex_};
    for (int i = 0; i < kPositions; ++i)
        tabs_->addTab(tabPages_[static_cast<std::size_t>(i)],
                      QString::fromStdU16String(Strings().GetString(kFirstTabText + i)));
    tabs_->setCurrentIndex(0);
    // Connected only after the tabs are in: adding the first one already makes it current, and
    // there is no tab to check at that point.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

void CResultTypesPropertyPage::DoDataExchange(DataExchange& exchange) {
    exchange.Check(kAutoAdvanceId, Values().AutoAdvance);
}

void CResultTypesPropertyPage::FillRows() {
    // Setting a row's state and text makes the list report a changed item; without the flag,
    // OnItemChanged would take the filling for the user's ticks.
    filling_ = true;
    order_->clear();
    for (std::int32_t position = 0; position < kPositions; ++position) {
        const ResultTypeParamsHeader* record = Values().GetParamsAtOrder(position);
        // The list owns its rows.
        auto* row = std::make_unique<QTreeWidgetItem>(order_).release();
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A position without a record still gets a row, unticked and with the complex type's text,
        // so that rows and positions stay in step.
        row->setCheckState(kCheckColumn, record && record->AutoUse ? Qt::Checked : Qt::Unchecked);
        row->setText(kTextColumn, QString::fromStdU16String(Strings().GetString(
                                      RowText(record ? record->Type : RESULT_TYPE_COMPLEX))));
    }
    filling_ = false;
}

void CResultTypesPropertyPage::OnItemChanged(QTreeWidgetItem* item) {
    if (filling_)
        return;
    const int position = order_->indexOfTopLevelItem(item);
    ResultTypeParamsHeader* record = Values().GetParamsAtOrder(position);
    if (!record)
        return;
    record->AutoUse = item->checkState(kCheckColumn) == Qt::Checked ? 1 : 0;
    // The new flag is already stored, so the scan sees the state after the change. When the only
    // ticked type is unticked, the scan finds none in use; ticking it again enters this method
    // once more, which stores 1 and finds a type in use.
    bool anyUsed = false;
    for (std::int32_t p = 0; p < kPositions; ++p)
        if (const ResultTypeParamsHeader* other = Values().GetParamsAtOrder(p))
            anyUsed = anyUsed || other->AutoUse != 0;
    // One type at least stays in use: the change comes back at once.
    if (!anyUsed)
        item->setCheckState(kCheckColumn, Qt::Checked);
}

void CResultTypesPropertyPage::Move(int step) {
    const QList<QTreeWidgetItem*> selected = order_->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = order_->indexOfTopLevelItem(selected.front());
    // At either end the move does nothing: row 0 with step -1 gives target -1, and the last row
    // with step 1 gives kPositions.
    const int target = row + step;
    if (row < 0 || target < 0 || target >= kPositions)
        return;
    Values().SwapOrderPos(row, target);
    FillRows();
    // FillRows has deleted the old items, so the pointers in `selected` are no longer valid and
    // the row is looked up anew. The moved type stays current and can be moved again.
    order_->setCurrentItem(order_->topLevelItem(target));
}

bool CResultTypesPropertyPage::ValidateTab(int index) {
    // A refusal may name no control; then the message alone is shown.
    const auto refusal = Tab(index).Validate();
    if (!refusal)
        return true;
    ShowMessage(refusal->stringId, refusal->limit);
    if (refusal->control) {
        refusal->control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(refusal->control))
            edit->selectAll();
    }
    return false;
}

void CResultTypesPropertyPage::OnTabChanged(int index) {
    if (revertingTab_)
        return;
    // The signal comes after the switch, so the tab to check is the one being left, currentTab_,
    // and not `index`. Going back raises the signal again, which revertingTab_ stops from starting
    // a second check.
    if (!ValidateTab(currentTab_)) {
        // The old tab stays, with the wrong value on screen.
        revertingTab_ = true;
        tabs_->setCurrentIndex(currentTab_);
        revertingTab_ = false;
        return;
    }
    currentTab_ = index;
}

bool CResultTypesPropertyPage::ValidatePage() {
    // The other tabs were checked when they were left, so only the open one is checked here.
    // Nothing is copied unless it passes.
    if (!UpdateData(true) || !ValidateTab(currentTab_))
        return false;
    SettingsValues& values = Values();
    const auto take = [](auto& target, const auto& edited) {
        // The list may have changed AutoUse and OrderPos in the snapshot since the tabs got their
        // records, so both are saved before the copy and put back. If a type moved from position 0
        // to 1, its tab's record may still say 0, and a plain copy would undo the move.
        const ResultTypeParamsHeader kept = target;
        target = edited;
        target.AutoUse = kept.AutoUse;
        target.OrderPos = kept.OrderPos;
    };
    take(values.RealParams, real_->record);
    take(values.IntegerParams, integer_->record);
    take(values.RationalParams, rational_->record);
    take(values.ComplexParams, complex_->record);
    return true;
}

}  // namespace tq
