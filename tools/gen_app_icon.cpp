// Draws the program's icon (AppIconPicture.h) at each size the desktop's
// hicolor theme takes, into
// share/icons/hicolor/<n>x<n>/apps/tarquil.png. The pictures are kept in the
// sources; redraw them by hand after a change:
//   cmake --build build --target app_icons

#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "AppIconPicture.h"

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_app_icon <share/icons/hicolor>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : kSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) ||
            !tq::tools::AppIcon(size).save(folder + QStringLiteral("/tarquil.png"))) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}
