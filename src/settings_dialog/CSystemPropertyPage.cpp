/*
 * Runs the settings page that holds the start-up, notification-area icon, recent-file and
 * documents-folder options. OnInitDialog caches the controls that the other methods use, loads the
 * values into them and only then wires the signals. DoDataExchange moves values in either
 * direction, while the recent-file count is left to the table handed to the base class. Each
 * toggle of the three linked boxes goes through Couple, which works out their state afresh from
 * what is checked.
 */
#include "settings_dialog/CSystemPropertyPage.h"

#include <QPushButton>

namespace tq {

namespace {

// The browser's title is cut as a 40-character buffer would cut it.
constexpr qsizetype kBrowseTitleChars = 39;

// The lambda picks the field out of whichever SettingsValues it is given, so this static table is
// tied to no particular set of values.
const CDialogPropertyPage::NumberField kRecentCount[] = {
    {CSystemPropertyPage::kRecentCountId, CSystemPropertyPage::kRecentCountSpinId, 1,
     CSystemPropertyPage::kRecentCountMax, 2, CSystemPropertyPage::kRecentCountText,
     [](SettingsValues& v) -> NumberSlot { return v.RecentFilesCount; }},
};

}  // namespace

CSystemPropertyPage::CSystemPropertyPage(std::int32_t templateId)
    : CDialogPropertyPage(templateId, kRecentCount) {}

void CSystemPropertyPage::OnInitDialog() {
    startWithSession_ = &GetControl<QAbstractButton>(kStartWithSessionId);
    trayIcon_ = &GetControl<QAbstractButton>(kTrayIconId);
    minimizeToTray_ = &GetControl<QAbstractButton>(kMinimizeToTrayId);
    documentsFolder_ = &GetControl<QLineEdit>(kDocumentsFolderId);
    // Needs to come before Couple, which reads the boxes, and before the connections, so that
    // filling the boxes one by one does not run Couple on a half-loaded page.
    UpdateData(false);
    if (!Services().trayAvailable) {
        const QString why = QString::fromStdU16String(Strings().GetString(kNoTrayText));
        trayIcon_->setToolTip(why);
        minimizeToTray_->setToolTip(why);
    }
    Couple();
    for (QAbstractButton* box : {startWithSession_, trayIcon_, minimizeToTray_})
        connect(box, &QAbstractButton::toggled, this, [this] { Couple(); });
    connect(&GetControl<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { Browse(); });
}

void CSystemPropertyPage::DoDataExchange(DataExchange& exchange) {
    SettingsValues& values = Values();
    exchange.Check(kStartWithSessionId, values.LoadAtWindowsStartup);
    exchange.Check(kTrayIconId, values.TrayIcon);
    exchange.Check(kMinimizeToTrayId, values.MinimizeToTray);
    exchange.Check(kLoadLastDocumentId, values.LoadLastDocument);
    exchange.Check(kCheckForUpdatesId, values.CheckForUpdates);
    exchange.Text(kDocumentsFolderId, values.DocumentsFolder);
}

void CSystemPropertyPage::Couple() {
    if (!Services().trayAvailable) {
        trayIcon_->setEnabled(false);
        minimizeToTray_->setEnabled(false);
        return;
    }
    const bool locked = startWithSession_->isChecked() || minimizeToTray_->isChecked();
    // Checking the icon box emits toggled, which enters Couple again once the signals are
    // connected. The nested call finds the box already checked, so the recursion ends there.
    if (locked)
        trayIcon_->setChecked(true);
    trayIcon_->setEnabled(!locked);
    // When the icon box is unchecked here, minimising is unchecked too, since otherwise the lock
    // above would have checked the icon; so no checked box is disabled by this line.
    minimizeToTray_->setEnabled(trayIcon_->isChecked());
}

void CSystemPropertyPage::Browse() {
    const QString title =
        QString::fromStdU16String(Strings().GetString(kBrowseTitle)).left(kBrowseTitleChars);
    // The chooser starts from the text now in the edit, which may not have been stored yet.
    const auto chosen = Services().folders.AskFolder(title.toStdU16String(),
                                                     documentsFolder_->text().toStdU16String());
    if (!chosen)
        return;
    // Only the folder changes: what else the page shows stays as edited.
    Values().DocumentsFolder = *chosen;
    documentsFolder_->setText(QString::fromStdU16String(*chosen));
}

}  // namespace tq
