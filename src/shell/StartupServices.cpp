#include "shell/StartupServices.h"

#include <QMessageBox>
#include <QSystemTrayIcon>

#include "platform/SystemFolders.h"
#include "shell/CMainFrame.h"
#include "shell/ProgramTitle.h"

namespace tq {

void StartupServices::ShowStopMessage(const std::u16string& text) {
    QMessageBox::critical(nullptr, QString::fromStdU16String(kProgramName),
                          QString::fromStdU16String(text));
}

bool StartupServices::IsTrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<CMainFrame> StartupServices::MakeFrame() {
    return std::make_unique<CMainFrame>();
}

std::shared_ptr<const UserIds> StartupServices::GetUserIds() const {
    return std::make_shared<UserIds>();
}

std::filesystem::path StartupServices::GetInstallFolder() const {
    return InstallFolder();
}

}  // namespace tq
