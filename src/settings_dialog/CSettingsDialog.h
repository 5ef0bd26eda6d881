#pragma once
// The options dialog: a tree of three groups of pages on the left, the
// selected page on the right. Every page edits one snapshot of the settings,
// taken when the dialog is made; only OK, once the page on screen accepts
// its values, gives the snapshot back to the settings. The dialog keeps its
// top-left corner in the profile.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTreeWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/ScreenFit.h"
#include "settings/CSettings.h"
#include "settings/SettingsValues.h"
#include "settings_dialog/CDialogPropertyPage.h"
#include "settings_dialog/SettingsDialogServices.h"

namespace tq {

// One row of the page tree: a page, or a group (no page, template -1).
struct SettingsPageEntry {
    std::unique_ptr<CDialogPropertyPage> page;
    std::int32_t templateId = -1;
    std::int32_t itemId = 0;
    std::int32_t parentId = -1;  // -1: a top-level row
    std::u16string caption;
};

class CSettingsDialog : public QDialog {
public:
    static constexpr std::int32_t kTemplate = 168;
    static constexpr std::int32_t kTreeId = 1006;
    static constexpr std::int32_t kPageFrameId = 1009;
    static constexpr std::int32_t kGroupTemplate = -1;
    static constexpr QSize kMinimumSize{300, 300};
    static constexpr char16_t kPositionSection[] = u"SettingsDialogPosition";

    using PageFactory = PropertyPageFactory;

    // Takes the snapshot from the settings and shows the first page. The
    // services outlive the dialog. Throws DialogTemplateError when a
    // template is missing.
    explicit CSettingsDialog(const SettingsDialogServices& services, QWidget* parent = nullptr);
    ~CSettingsDialog() override;

    // Appends a row; `make` is null for a group.
    void AddPage(PageFactory make, std::int32_t captionId, std::int32_t templateId,
                 std::int32_t itemId, std::int32_t parentId);
    void AddPage(PageFactory make, std::u16string caption, std::int32_t templateId,
                 std::int32_t itemId, std::int32_t parentId);

    SettingsValues& Values() { return values_; }
    QTreeWidget& Tree() { return *tree_; }
    // The entry of a row id; null when there is none.
    SettingsPageEntry* Entry(std::int32_t itemId);
    // The entry of the selected row; null when none is selected.
    SettingsPageEntry* CurrentEntry();
    // Selects the row of that id, as a click would.
    void SelectItem(std::int32_t itemId);

    // OK: the page on screen validated, every made page's values taken, the
    // settings given the snapshot; the dialog stays open when a page refuses.
    void accept() override;
    // Keeps the position, on OK and on Cancel alike.
    void done(int result) override;

private:
    void BuildTree();
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    SettingsPageEntry* EntryOf(const QTreeWidgetItem* item);
    void ShowPage(SettingsPageEntry* entry, bool show);
    void RestorePosition();
    void SavePosition();

    SettingsDialogServices services_;
    SettingsRef settings_;
    SettingsValues values_;
    QTreeWidget* tree_ = nullptr;
    QWidget* pageFrame_ = nullptr;
    std::vector<SettingsPageEntry> entries_;
    std::vector<QTreeWidgetItem*> items_;  // parallel to entries_
    bool reverting_ = false;
};

// Where a dialog of `width` x `height` (its frame included) opens: at the
// stored top and left, each centred on the primary screen when it was not
// stored; centred also when the rectangle would meet none of the screens'
// available areas, so that a dialog is never out of reach after a screen
// went away; in either case moved and shrunk onto a screen.
FrameRect SettingsDialogPlacement(std::optional<std::int32_t> top, std::optional<std::int32_t> left,
                                  std::int32_t width, std::int32_t height,
                                  const ScreenLayout& screens, const MinimumSize& minimum = {});

}  // namespace tq
