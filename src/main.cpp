// Tarquil: the Qt application around the program's own start-up and
// tear-down.

#include <QApplication>
#include <string>
#include <vector>

#include "platform/CrashReports.h"
#include "platform/StartupSteps.h"
#include "platform/SystemFolders.h"
#include "shell/CTarquilApp.h"
#include "shell/ShellApplication.h"

int main(int argc, char** argv) {
    tq::MarkStartupStep(tq::StartupStep::kMain);
    if (const auto state = tq::UserStateFolder())
        tq::InstallCrashReports(*state / "Tarquil");
    tq::ShellApplication application(argc, argv);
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
