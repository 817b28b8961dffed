// Runs effect-frames for each of the twelve title effects and lays a handful of frames of
// each side by side, a row per effect, into one PNG:
//   contact-sheet --out docs/effects.png [--frames-tool PATH] [--seed S]
// The frames tool defaults to the effect-frames next to this program.
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cstdio>

#include "animation/EffectTable.h"

namespace {

// Ticks a run draws: until its end rule stops it, or one turn of the phase (360 degrees)
// for the endless waves.
int ticksOfRun(const velmira::EffectEntry& entry) {
    constexpr int kTurn = 360;
    const long long span = entry.limit ? *entry.limit : kTurn;
    // Rounds up so a partial last step still counts as a tick: a span of 360 with a step of 7
    // gives (360 + 6) / 7 = 52, since 51 full steps only reach 357.
    return int((span + entry.step - 1) / entry.step);
}

// Must stay at 2 or more, because the column spacing below divides by kFramesPerRow - 1.
constexpr int kFramesPerRow = 6;
constexpr int kLabelWidth = 150;
constexpr int kCaptionHeight = 20;
constexpr int kGap = 10;

int usage() {
    std::fprintf(stderr, "usage: contact-sheet --out FILE.png [--frames-tool PATH] [--seed S]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this variable while QGuiApplication is constructed, so it has to be set first. A
    // platform the caller has already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    QString out;
    QString framesTool = QCoreApplication::applicationDirPath() + "/effect-frames";
    QString seed = "1";
    const QStringList arguments = QCoreApplication::arguments();
    // Options come as name and value pairs, hence the step of two; a name without a value ends in
    // the usage message, and a repeated option keeps its last value.
    for (int i = 1; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size()) {
            return usage();
        }
        const QString& option = arguments[i];
        if (option == "--out") {
            out = arguments[i + 1];
        } else if (option == "--frames-tool") {
            framesTool = arguments[i + 1];
        } else if (option == "--seed") {
            seed = arguments[i + 1];
        } else {
            return usage();
        }
    }
    if (out.isEmpty()) {
        return usage();
    }
    // The folder and its frames are removed when this object goes out of scope, which also covers
    // the early returns below.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "contact-sheet: no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }

    QImage sheet;
    QPainter painter;
    for (const velmira::EffectEntry& entry : velmira::kEffectTable) {
        const int effect = velmira::effectNumber(entry.effect);
        const int ticks = ticksOfRun(entry);
        const QString frames = folder.filePath(QString::number(effect));
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(framesTool, {"--effect", QString::number(effect), "--frames", QString::number(ticks),
                                "--out", frames, "--seed", seed});
        // waitForFinished is false both when the tool could not start and when it runs past 60
        // seconds. The exit code only means something after a normal exit, so the status is tested
        // before it.
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            std::fprintf(stderr, "contact-sheet: %s failed for effect %d\n", qPrintable(framesTool), effect);
            return 1;
        }
        // Adding half the divisor rounds to the nearest tick. With 52 ticks the six columns show
        // ticks 0, 10, 20, 31, 41 and 51; a run shorter than six ticks repeats some of them.
        for (int column = 0; column < kFramesPerRow; ++column) {
            // Evenly spread over the run, first and last frame included.
            const int tickNo = (column * (ticks - 1) + (kFramesPerRow - 1) / 2) / (kFramesPerRow - 1);
            // Has to match the names effect-frames writes, padded with zeros to four digits: tick
            // 7 is 0007.ppm.
            const QString path = frames + QString("/%1.ppm").arg(tickNo, 4, 10, QChar('0'));
            const QImage frame(path);
            // The frames tool stops writing once the effect goes idle, so a run that ends before
            // the computed tick count is also caught here.
            if (frame.isNull()) {
                std::fprintf(stderr, "contact-sheet: cannot read %s\n", qPrintable(path));
                return 1;
            }
            // The frame size is known only once the first image is loaded, so the sheet is made
            // and the painter opened here, once. The layout expects later frames to have the same
            // size.
            if (sheet.isNull()) {
                // A frame 100 pixels wide, for example, gives 150 + 6 * 110 + 10 = 820.
                const int width = kLabelWidth + kFramesPerRow * (frame.width() + kGap) + kGap;
                const int height =
                    int(velmira::kEffectTable.size()) * (frame.height() + kCaptionHeight + kGap) + kGap;
                sheet = QImage(width, height, QImage::Format_RGB32);
                sheet.fill(QColor(0x30, 0x30, 0x30));
                painter.begin(&sheet);
                QFont font = painter.font();
                font.setPixelSize(14);
                painter.setFont(font);
                painter.setPen(QColor(0xE0, 0xE0, 0xE0));
            }
            // The row follows the effect number, not the position in the table, so the numbers
            // must run from 0 to the table size minus 1 for each row to land on the sheet.
            const int top = kGap + effect * (frame.height() + kCaptionHeight + kGap);
            const int left = kLabelWidth + column * (frame.width() + kGap);
            painter.drawImage(left, top, frame);
            // The caption counts in steps of the effect, not in ticks: tick 10 with a step of 4
            // reads "frame 40".
            painter.drawText(QRect(left, top + frame.height(), frame.width(), kCaptionHeight),
                             Qt::AlignCenter, QString("frame %1").arg(tickNo * entry.step));
            if (column == 0) {
                painter.drawText(
                    QRect(kGap, top, kLabelWidth - 2 * kGap, frame.height()),
                    Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                    QString("effect %1\n%2")
                        .arg(effect)
                        .arg(QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()))));
            }
        }
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    if (!sheet.save(out, "PNG")) {
        std::fprintf(stderr, "contact-sheet: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
