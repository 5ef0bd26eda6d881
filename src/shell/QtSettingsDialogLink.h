#pragma once
// The frame's settings command as the program runs it: the real dialog over
// the frame, with Qt's message boxes and folder chooser.

#include <QWidget>
#include <functional>

#include "controls/ColourDialog.h"
#include "controls/OpenFileDialog.h"
#include "settings_dialog/QtSettingsDialogServices.h"
#include "shell/FrameLinks.h"

namespace tq {

class QtSettingsDialogLink final : public SettingsDialogService {
public:
    // `trayAvailable` tells whether the desktop has a notification area now.
    QtSettingsDialogLink(QWidget& parent, std::function<bool()> trayAvailable)
        : parent_(parent), trayAvailable_(std::move(trayAvailable)), files_(&parent) {}
    bool Run() override;

private:
    QWidget& parent_;
    std::function<bool()> trayAvailable_;
    QtSettingsMessageBoxes boxes_;
    QtFolderDialog folders_;
    QtOpenFileDialog files_;
    QtColourDialog colours_;
};

}  // namespace tq
