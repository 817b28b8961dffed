// Draws the two bitmaps the window embeds and writes them as 24-bit BMP files:
//   make-artwork OUTDIR   -> OUTDIR/title.bmp (140 x 52), OUTDIR/imggirl.bmp (100 x 50),
//                            OUTDIR/velmira.png (the 128 x 128 icon)
// The files are committed under resources/; run this only to redraw the artwork.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// Draws on a small canvas and pastes it into the black title. Whatever the font does, strokes are
// cut at the edge of the canvas, so the border stays black.
QImage drawTitle() {
    // The artwork stays inside columns 25..116 and rows 3..47; all else is black.
    QImage art(92, 45, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before anything is drawn over it.
    art.fill(Qt::black);
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(21);
    painter.setFont(font);
    QPainterPath path;
    // As a path the text can be measured by its real outline, then filled and stroked in two
    // colours.
    path.addText(0, 0, font, QStringLiteral("Velmira"));
    const QRectF bounds = path.boundingRect();
    // The smaller ratio wins, so the name fits both limits and keeps its proportions: an outline
    // of 110 by 20 gets min(0.8, 1.3) = 0.8 and becomes 88 by 16.
    const double scale = std::min(88.0 / bounds.width(), 26.0 / bounds.height());
    // The translation is set before the scale, so it works in canvas pixels and puts the centre of
    // the outline at (46, 16). That is why the centre is multiplied by the scale here.
    painter.translate(46 - bounds.center().x() * scale, 16 - bounds.center().y() * scale);
    painter.scale(scale, scale);
    painter.setPen(QPen(QColor(150, 205, 40), 1.2));
    painter.setBrush(QColor(225, 30, 30));
    painter.drawPath(path);
    // Returns to plain canvas pixels; otherwise the wave would be scaled and shifted like the
    // text.
    painter.resetTransform();
    // A yellow-green wave under the name.
    painter.setPen(QPen(QColor(160, 215, 50), 2.0));
    QPainterPath wave;
    for (int x = 2; x <= 89; ++x) {
        const double y = 38 + 3 * std::sin(x / 7.0);
        if (x == 2) {
            wave.moveTo(x, y);
        } else {
            wave.lineTo(x, y);
        }
    }
    // The red brush of the name is still set and would fill the area enclosed by the wave.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 40, 40));
    // Both dots use the formula of the wave at their own x, so they sit on the line. Change the
    // two together.
    painter.drawEllipse(QPointF(10, 38 + 3 * std::sin(10 / 7.0)), 2.5, 2.5);
    painter.drawEllipse(QPointF(82, 38 + 3 * std::sin(82 / 7.0)), 2.5, 2.5);
    painter.end();

    QImage title(140, 52, QImage::Format_RGB32);
    title.fill(Qt::black);
    QPainter paste(&title);
    paste.drawImage(25, 3, art);
    return title;
}

QImage drawGirl() {
    // Yellow on black in 24 shades: shade k is k/23 of 0x40FFFF (blue 0x40, green and red 0xFF).
    QImage girl(100, 50, QImage::Format_RGB32);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Both distances are measured in units of an ellipse's radii, so below 1.0 is inside.
            // For the face, x = 64 at y = 24 gives exactly 1.0 and is just outside.
            const double face = std::hypot((x - 50) / 14.0, (y - 24) / 16.0);
            const double hair = std::hypot((x - 50) / 21.0, (y - 20) / 19.0);
            double level = 0;
            // The face is tested first and so covers the hair. It fades from 1.0 at the centre to
            // 0.65 at the rim, while the hair is striped between 0.2 and 0.7 and ends above row
            // 40.
            if (face < 1.0) {
                level = 1.0 - 0.35 * face;
            } else if (hair < 1.0 && y < 40) {
                level = 0.45 + 0.25 * std::sin(x * 0.9 + y * 0.2);
            }
            const bool eye = std::hypot(x - 45, y - 21) < 1.8 || std::hypot(x - 55, y - 21) < 1.8;
            // A ring of radius 7 around (50, 24), of which only the rows below 27 are kept,
            // leaving a smile.
            const bool smile = std::abs(std::hypot(x - 50, y - 24) - 7) < 0.8 && y > 27;
            if (eye || smile) {
                level = 0.15;
            }
            const double sparkle = std::sin(x * 0.31) * std::sin(y * 0.53);
            // The exact comparison works because the background keeps the assigned 0, while face,
            // hair, eyes and smile all have levels of at least 0.15. Sparkles therefore touch the
            // background only.
            if (level == 0 && sparkle > 0.97) {
                level = 0.6;
            }
            int shade = std::clamp(int(std::lround(level * 23)), 0, 23);
            // 96 columns over 24 shades give four columns each: x = 2 has shade 0 and x = 97 has
            // shade 95 / 4 = 23.
            if (y >= 46 && y <= 47 && x >= 2 && x < 98) {
                shade = (x - 2) / 4;  // a ramp through all 24 shades along the bottom
            }
            // Multiplying before dividing keeps the whole-number result exact to within one: shade
            // 14 gives 155, 155, 38 and shade 23 the full 255, 255, 64.
            girl.setPixel(x, y, qRgb(255 * shade / 23, 255 * shade / 23, 64 * shade / 23));
        }
    }
    return girl;
}

// The program's icon, 128 x 128: the decoration's face over the title's red and green.
QImage drawIcon() {
    // The alpha channel leaves the area outside the rounded square transparent.
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(4, 4, 120, 120), 22, 22);
    painter.setBrush(QColor(225, 30, 30));
    painter.drawEllipse(QPointF(64, 58), 38, 38);
    painter.setBrush(QColor(255, 255, 64));
    // Drawn over the red disc with a radius 8 pixels smaller, so a red ring remains.
    painter.drawEllipse(QPointF(64, 58), 30, 30);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(53, 50), 4, 4);
    painter.drawEllipse(QPointF(75, 50), 4, 4);
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    // Needed for the wave further down, which drawPath would otherwise fill with black.
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 200 to
    // 340 degrees passes through the bottom and makes a smile.
    painter.drawArc(QRectF(48, 48, 32, 26), 200 * 16, 140 * 16);
    painter.setPen(QPen(QColor(150, 205, 40), 6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath wave;
    for (int x = 18; x <= 110; ++x) {
        const double y = 108 + 5 * std::sin(x / 9.0);
        if (x == 18) {
            wave.moveTo(x, y);
        } else {
            wave.lineTo(x, y);
        }
    }
    painter.drawPath(wave);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork OUTDIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // The first failed save skips the remaining ones, and files already written stay. OUTDIR must
    // exist, as nothing here creates it.
    const bool ok = drawTitle().convertToFormat(QImage::Format_RGB888).save(dir + "/title.bmp", "BMP") &&
                    drawGirl().convertToFormat(QImage::Format_RGB888).save(dir + "/imggirl.bmp", "BMP") &&
                    drawIcon().save(dir + "/velmira.png", "PNG");
    return ok ? 0 : 1;
}
