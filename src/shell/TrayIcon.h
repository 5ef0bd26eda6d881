#pragma once
// The program's icon in the desktop's system tray: shown with a tip and a
// menu, telling of clicks. The program's is Qt's tray icon; tests give a fake.

#include <QIcon>
#include <QMenu>
#include <QString>
#include <functional>

namespace tq {

class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Whether the desktop has a tray to show the icon in.
    virtual bool IsAvailable() const = 0;
    // Shown (again) with that picture and tip; its right-click menu is `menu`,
    // which must outlive the icon or be replaced first.
    virtual void Show(const QIcon& icon, const QString& tip, QMenu* menu) = 0;
    virtual void Remove() = 0;
    virtual bool IsShown() const = 0;

    // What a click (the primary button, or a selection by the keyboard) does.
    void SetClickHandler(std::function<void()> handler) { clicked_ = std::move(handler); }

protected:
    void Clicked() {
        if (clicked_)
            clicked_();
    }

private:
    std::function<void()> clicked_;
};

}  // namespace tq
