// Tarquil: the Qt application around the program's own start-up and
// tear-down.

#include <QApplication>
#include <string>
#include <vector>

#include "shell/CTarquilApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::vector<std::u16string> parameters;
    // Qt has taken its own options out; the first is the program's name.
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        parameters.push_back(arguments[i].toStdU16String());
    tq::CTarquilApp tarquil;
    if (!tarquil.InitInstance(parameters))
        return 1;
    return QApplication::exec();
}
