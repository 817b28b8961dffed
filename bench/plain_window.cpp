// The yardstick for start-up and idle figures: one plain QWidget in a window, built with
// the same flags as the program, doing nothing once it is shown.
//   plain_window [TITLE]       (default title: plain-window)
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plain-window"));
    window.resize(320, 240);
    window.show();
    return application.exec();
}
