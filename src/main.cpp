// Tarquil: the Qt application around the program's own start-up and
// tear-down.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/CrashReports.h"
#include "platform/StartupSteps.h"
#include "platform/SystemFolders.h"
#include "shell/CTarquilApp.h"
#include "shell/ShellApplication.h"

namespace {

// Qt ends a start it cannot make (no display to connect to) with a fatal
// message and an abort: that is no crash but a failed start, said and ended
// with its status, without a crash report.
void EndFailedStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    if (type == QtFatalMsg)
        std::_Exit(tq::CTarquilApp::ExitStatus(tq::CTarquilApp::Outcome::kFailure));
}

}  // namespace

int main(int argc, char** argv) {
    tq::MarkStartupStep(tq::StartupStep::kMain);
    if (const auto state = tq::UserStateFolder())
        tq::InstallCrashReports(*state / "Tarquil");
    qInstallMessageHandler(EndFailedStart);
    tq::ShellApplication application(argc, argv);
    qInstallMessageHandler(nullptr);
    tq::MarkStartupStep(tq::StartupStep::kApplication);
    std::vector<std::u16string> parameters;
    // Qt has taken its own options out; the first is the program's name.
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        parameters.push_back(arguments[i].toStdU16String());
    tq::CTarquilApp tarquil;
    // Before start-up: a signal meanwhile waits for the event loop.
    tarquil.EndOnTerminationSignals();
    const tq::CTarquilApp::Outcome outcome = tarquil.InitInstance(parameters);
    if (outcome != tq::CTarquilApp::Outcome::kRun)
        return tq::CTarquilApp::ExitStatus(outcome);
    return QApplication::exec();
}
