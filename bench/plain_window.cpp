// The yardstick for start-up and idle figures: one plain QWidget in a window, built with
// the same flags as the program, doing nothing once it is shown. With --button the window
// also holds one push button with a caption, so the first paint draws text as the
// program's first paint does (a window without text never starts the font machinery).
//   plain_window [--button] [TITLE]       (default title: plain-window)
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool withButton = argc > 1 && std::strcmp(argv[1], "--button") == 0;
    const int titleAt = withButton ? 2 : 1;
    QWidget window;
    window.setWindowTitle(argc > titleAt ? QString::fromLocal8Bit(argv[titleAt])
                                         : QStringLiteral("plain-window"));
    window.resize(320, 240);
    if (withButton) {
        auto* button = new QPushButton(QStringLiteral("CLICK HERE"), &window);
        button->setGeometry(0, 200, 49, 40);
    }
    window.show();
    return application.exec();
}
