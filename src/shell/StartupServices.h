#pragma once
// What start-up asks of the desktop around it: a stop or warning message, whether a
// tray can hold the program's icon, the top-level window, who the user is and
// where the program's data are. The program answers through Qt; tests fake what they must.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/SingleInstance.h"

namespace tq {

class CMainFrame;

class StartupServices {
public:
    virtual ~StartupServices() = default;
    // A message box with the stop icon, returning when it is closed; the
    // text goes to the standard error too, and alone where no screen shows.
    virtual void ShowStopMessage(const std::u16string& text);
    // The same with the warning icon, for what start-up goes on after.
    virtual void ShowWarningMessage(const std::u16string& text);
    virtual bool IsTrayAvailable() const;
    // With the desktop's tray icon. May throw: start-up then ends with a
    // message.
    virtual std::unique_ptr<CMainFrame> MakeFrame();
    virtual std::shared_ptr<const UserIds> GetUserIds() const;
    // Where the resource library and the shipped data are.
    virtual std::filesystem::path GetInstallFolder() const;
};

}  // namespace tq
