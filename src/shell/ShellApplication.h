#pragma once
// The program's Qt application: the desktop's name for it, and an exception
// that escapes an event handler ends the program with a crash report, since
// nothing above the event loop can handle it.

#include <QApplication>

namespace tq {

// The reverse-DNS name the desktop entry, the metadata and the window share.
inline constexpr char kApplicationId[] = "org.tarquil.Tarquil";

class ShellApplication final : public QApplication {
public:
    ShellApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tq
