#pragma once
// A tray icon that records what the frame shows in it, with a tray present or
// not, and clicks that a test makes.

#include "shell/TrayIcon.h"

namespace tq::test {

class FakeTray final : public TrayIcon {
public:
    bool IsAvailable() const override { return available; }
    void Show(const QIcon& shownIcon, const QString& shownTip, QMenu* shownMenu) override {
        shown = true;
        icon = shownIcon;
        tip = shownTip;
        menu = shownMenu;
    }
    void Remove() override { shown = false; }
    bool IsShown() const override { return shown; }
    void Click() { Clicked(); }

    bool available = true;
    bool shown = false;
    QIcon icon;
    QString tip;
    QMenu* menu = nullptr;
};

}  // namespace tq::test
