// The yardstick for what a running roll may cost: a plain QWidget that, paced like the
// program's timer (one tick a screen refresh), fills a 280 x 150 image with a new shade
// and repaints only that area, with nothing else in the window. With --ticks-only the timer
// runs at the same pace and its ticks do nothing: the floor of waking up that often.
//   plain_animation [--ticks-only] [TITLE]    (default title: plain-animation)
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

enum class TickWork { Repaint, Nothing };

class Animated final : public QWidget {
public:
    explicit Animated(TickWork work) : image_(280, 150, QImage::Format_RGB32) {
        image_.fill(Qt::black);
        setAttribute(Qt::WA_OpaquePaintEvent);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this, work] {
            if (work == TickWork::Nothing) {
                return;
            }
            shade_ = (shade_ + 1) % 256;
            image_.fill(QColor(shade_, 0, 0));
            update(QRect(QPoint(2, 2), image_.size()));
        });
        timer_.start(17);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        if (!QRect(QPoint(2, 2), image_.size()).contains(event->rect())) {
            painter.fillRect(rect(), Qt::darkGray);
        }
        painter.drawImage(2, 2, image_);
    }

private:
    QImage image_;
    QTimer timer_;
    int shade_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool ticksOnly = argc > 1 && std::strcmp(argv[1], "--ticks-only") == 0;
    const int titleAt = ticksOnly ? 2 : 1;
    Animated window(ticksOnly ? TickWork::Nothing : TickWork::Repaint);
    window.setWindowTitle(argc > titleAt ? QString::fromLocal8Bit(argv[titleAt])
                                         : QStringLiteral("plain-animation"));
    window.resize(379, 725);
    window.show();
    return application.exec();
}
