#pragma once
// The settings page of the result types: the order in which the automatic
// result tries them, with the types it may use checked (one at least), and
// a tab per type with the options new results of that type take.

#include <QTabWidget>
#include <QTreeWidget>
#include <array>
#include <cstdint>

#include "settings_dialog/CDialogPropertyPage.h"
#include "settings_dialog/ResultTabPages.h"

namespace tq {

class CResultTypesPropertyPage : public CDialogPropertyPage {
public:
    static constexpr std::int32_t kAutoAdvanceId = 1126;
    static constexpr std::int32_t kOrderId = 1151;
    static constexpr std::int32_t kUpId = 1152;
    static constexpr std::int32_t kDownId = 1153;
    static constexpr std::int32_t kTabsId = 1125;
    static constexpr std::int32_t kPositions = 4;

    using CDialogPropertyPage::CDialogPropertyPage;

    // The tab on screen checked; then every tab's record goes into the
    // snapshot, keeping the order and use the list edits there.
    bool ValidatePage() override;

    QTreeWidget& OrderList() { return *order_; }
    QTabWidget& Tabs() { return *tabs_; }
    CResultTabPage& Tab(int index) { return *tabPages_.at(static_cast<std::size_t>(index)); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

private:
    void FillRows();
    void OnItemChanged(QTreeWidgetItem* item);
    void Move(int step);
    bool ValidateTab(int index);
    void OnTabChanged(int index);

    QTreeWidget* order_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    CRealResultTabPage* real_ = nullptr;
    CIntegerResultTabPage* integer_ = nullptr;
    CRationalResultTabPage* rational_ = nullptr;
    CComplexResultTabPage* complex_ = nullptr;
    std::array<CResultTabPage*, kPositions> tabPages_{};
    int currentTab_ = 0;
    // Item changes while the list is filled are not the user's.
    bool filling_ = false;
    bool revertingTab_ = false;
};

}  // namespace tq
