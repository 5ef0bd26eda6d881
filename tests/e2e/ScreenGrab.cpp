// Saves what the X display shows as a PNG: the display test's eye. Usage:
// tq_screen_grab <file.png>, with DISPLAY naming the display.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: tq_screen_grab <file.png>\n", stderr);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(arguments[1], "PNG")) {
        std::fputs("tq_screen_grab: the screen could not be grabbed or saved\n", stderr);
        return 1;
    }
    return 0;
}
