#include "settings_dialog/CSystemPropertyPage.h"

#include <QPushButton>

namespace tq {

namespace {

// The browser's title is cut as a 40-character buffer would cut it.
constexpr qsizetype kBrowseTitleChars = 39;

}  // namespace

void CSystemPropertyPage::OnInitDialog() {
    startWithSession_ = &GetControl<QAbstractButton>(kStartWithSessionId);
    trayIcon_ = &GetControl<QAbstractButton>(kTrayIconId);
    minimizeToTray_ = &GetControl<QAbstractButton>(kMinimizeToTrayId);
    documentsFolder_ = &GetControl<QLineEdit>(kDocumentsFolderId);
    recentCountEdit_ = &GetControl<QLineEdit>(kRecentCountId);
    recentCountSpin_ = &GetControl<CSpinButtonCtrl>(kRecentCountSpinId);

    recentCount_ = QString::number(Values().RecentFilesCount).toStdU16String();
    UpdateData(false);
    recentCountEdit_->setMaxLength(kRecentCountChars);
    recentCountSpin_->SetRange(kRecentCountMin, kRecentCountMax);
    recentCountSpin_->SetBuddy(recentCountEdit_);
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
    exchange.Text(kRecentCountId, recentCount_);
}

void CSystemPropertyPage::Couple() {
    if (!Services().trayAvailable) {
        trayIcon_->setEnabled(false);
        minimizeToTray_->setEnabled(false);
        return;
    }
    const bool locked = startWithSession_->isChecked() || minimizeToTray_->isChecked();
    if (locked)
        trayIcon_->setChecked(true);
    trayIcon_->setEnabled(!locked);
    minimizeToTray_->setEnabled(trayIcon_->isChecked());
}

void CSystemPropertyPage::Browse() {
    const QString title =
        QString::fromStdU16String(Strings().GetString(kBrowseTitle)).left(kBrowseTitleChars);
    const auto chosen = Services().folders.AskFolder(title.toStdU16String(),
                                                     documentsFolder_->text().toStdU16String());
    if (!chosen)
        return;
    // Only the folder changes: what else the page shows stays as edited.
    Values().DocumentsFolder = *chosen;
    documentsFolder_->setText(QString::fromStdU16String(*chosen));
}

bool CSystemPropertyPage::ValidatePage() {
    if (!UpdateData(true))
        return false;
    return CheckRange(DecimalValue(recentCount_), kRecentCountMin, kRecentCountMax,
                      kRecentCountText, *recentCountEdit_);
}

void CSystemPropertyPage::OnOK() {
    Values().RecentFilesCount = DecimalValue(recentCount_);
}

}  // namespace tq
