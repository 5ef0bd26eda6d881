#pragma once
// The tray icon on the desktop, through Qt's system tray icon.

#include <QSystemTrayIcon>

#include "shell/TrayIcon.h"

namespace tq {

class QtTrayIcon final : public TrayIcon {
public:
    QtTrayIcon();
    bool IsAvailable() const override;
    void Show(const QIcon& icon, const QString& tip, QMenu* menu) override;
    void Remove() override;
    bool IsShown() const override { return icon_.isVisible(); }

private:
    QSystemTrayIcon icon_;
};

}  // namespace tq
