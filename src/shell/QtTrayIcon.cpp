#include "shell/QtTrayIcon.h"

namespace tq {

QtTrayIcon::QtTrayIcon() {
    QObject::connect(
        &icon_, &QSystemTrayIcon::activated, &icon_,
        [this](QSystemTrayIcon::ActivationReason reason) {
            // The second of two quick clicks comes as a double
            // click; each press is a click here.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                Clicked();
        });
}

bool QtTrayIcon::IsAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::Show(const QIcon& icon, const QString& tip, QMenu* menu) {
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.setContextMenu(menu);
    icon_.show();
}

void QtTrayIcon::Remove() {
    icon_.hide();
}

}  // namespace tq
