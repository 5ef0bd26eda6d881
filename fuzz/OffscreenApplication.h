#pragma once
// The widget targets' application on the offscreen platform, chosen before
// Qt reads the platform; a member made before the targets' windows.

#include <QApplication>

namespace tq::fuzz {

class OffscreenApplication {
private:
    static bool Offscreen() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    bool offscreen_ = Offscreen();
    int argc_ = 1;
    char name_[5] = "fuzz";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
};

}  // namespace tq::fuzz
