/*
 * Answers start-up's questions with the real desktop, screen and folders. Both message methods go
 * through ShowMessage, which writes to the standard error first and then opens a box if the Qt
 * platform has a visible screen. The other methods stand alone and keep no state between calls.
 */
#include "shell/StartupServices.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <cstdint>
#include <cstdio>

#include "platform/SystemFolders.h"
#include "shell/CMainFrame.h"
#include "shell/ProgramTitle.h"

namespace tq {

namespace {

enum class Severity : std::uint8_t { kStop, kWarning };

void ShowMessage(const std::u16string& text, Severity severity) {
    // Also for the terminal or the session's log that started the program.
    const QString message = QString::fromStdU16String(text);
    std::fprintf(stderr, "tarquil: %s\n", message.toLocal8Bit().constData());
    // Flushed before the box opens, so the text is out while the box waits to be closed.
    std::fflush(stderr);
    // On a screen no one sees, a modal box would wait for ever.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    const QString title = QString::fromStdU16String(kProgramName);
    // No parent is given, so the message needs no program window to exist.
    if (severity == Severity::kStop)
        QMessageBox::critical(nullptr, title, message);
    else
        QMessageBox::warning(nullptr, title, message);
}

}  // namespace

void StartupServices::ShowStopMessage(const std::u16string& text) {
    ShowMessage(text, Severity::kStop);
}

void StartupServices::ShowWarningMessage(const std::u16string& text) {
    ShowMessage(text, Severity::kWarning);
}

bool StartupServices::IsTrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The header only declares CMainFrame; creating one needs the full class, included here.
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
