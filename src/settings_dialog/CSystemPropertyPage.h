#pragma once
// The settings page of start-up, the notification-area icon, the update
// check, the documents folder and the length of the recent-file list.
//
// The icon box is checked and locked while starting with the session (which
// shows only the icon) or minimising to the icon is on; unchecking those
// leaves it checked. Minimising to the icon is possible only with the icon.
// On a desktop without a notification area both boxes are locked as they
// are, with a tip that says why.

#include <QAbstractButton>
#include <QLineEdit>

#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CSystemPropertyPage : public CDialogPropertyPage {
public:
    static constexpr std::int32_t kStartWithSessionId = 1088;
    static constexpr std::int32_t kTrayIconId = 1043;
    static constexpr std::int32_t kMinimizeToTrayId = 1089;
    static constexpr std::int32_t kLoadLastDocumentId = 1100;
    static constexpr std::int32_t kCheckForUpdatesId = 1203;
    static constexpr std::int32_t kDocumentsFolderId = 1099;
    static constexpr std::int32_t kBrowseId = 1024;
    static constexpr std::int32_t kRecentCountId = 1172;
    static constexpr std::int32_t kRecentCountSpinId = 1173;
    static constexpr std::int32_t kRecentCountMax = 20;
    // The browser's title, the message of a count out of range.
    static constexpr std::int32_t kBrowseTitle = 244;
    static constexpr std::int32_t kRecentCountText = 295;
    static constexpr std::int32_t kNoTrayText = 762;

    explicit CSystemPropertyPage(std::int32_t templateId);

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

private:
    void Couple();
    void Browse();

    QAbstractButton* startWithSession_ = nullptr;
    QAbstractButton* trayIcon_ = nullptr;
    QAbstractButton* minimizeToTray_ = nullptr;
    QLineEdit* documentsFolder_ = nullptr;
};

}  // namespace tq
