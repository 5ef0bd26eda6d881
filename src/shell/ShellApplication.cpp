/*
 * Names the application to the desktop and wraps Qt's event delivery, so that an exception from a
 * handler ends in a crash report.
 */
#include "shell/ShellApplication.h"

#include <exception>
#include <string>

#include "platform/CrashReports.h"

namespace tq {

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setDesktopFileName(QString::fromLatin1(kApplicationId));
}

bool ShellApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const std::string reason = std::string("exception in an event handler: ") + error.what();
        AbortWithCrashReport(reason.c_str());
    } catch (...) {
        // A thrown value need not derive from std::exception; then there is no text to add.
        AbortWithCrashReport("exception in an event handler");
    }
}

}  // namespace tq
