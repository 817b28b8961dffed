#pragma once

// Pictures made at test time for the viewer's tests: well-formed files of every kind it
// shows, and the damaged ones it must refuse.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace velmira::test {

inline void putLittle(QByteArray& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
}

// Lossy formats come back near, not exactly at, the colour written.
inline bool near(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The header of a PNG (IHDR) or MNG (MHDR) claiming the size given, and nothing after it.
inline QByteArray pngFamilyHeader(const char* signature, const char* chunk, std::uint32_t width,
                                  std::uint32_t height) {
    QByteArray bytes(signature, 8);
    QByteArray data;
    for (const std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            data.append(char((value >> shift) & 0xFF));
        }
    }
    data.append(chunk[0] == 'I' ? QByteArray("\x08\x02\x00\x00\x00", 5) : QByteArray(20, '\0'));
    bytes.append(QByteArray(3, '\0')).append(char(data.size())).append(chunk, 4).append(data);
    return bytes.append(QByteArray(4, '\0'));
}

// A picture whose top half is `top` and bottom half `rest`.
inline QImage twoColourPicture(int width, int height, QColor top, QColor rest) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(rest);
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixelColor(x, y, top);
        }
    }
    return picture;
}

inline QByteArray encode(const QImage& picture, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

enum class BmpKind { Rgb, Rle8, Rle4, BitFields565 };

// A bitmap of the given depth whose top row has palette entry (or colour) 1 and the other
// rows entry 2: red over blue.
inline QByteArray bitmap(int width, int height, int bitsPerPixel, BmpKind kind = BmpKind::Rgb,
                         bool topDown = false) {
    const QRgb colours[3] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    QByteArray pixels;
    const int stride = (width * bitsPerPixel + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        const int index = y == 0 ? 1 : (bitsPerPixel == 1 ? 0 : 2);
        const QRgb colour = colours[index];
        QByteArray line;
        if (kind == BmpKind::Rle8) {
            line.append(char(width)).append(char(index)).append('\0').append(char(row == height - 1 ? 1 : 0));
            pixels.append(line);
            continue;
        }
        if (kind == BmpKind::Rle4) {
            line.append(char(width))
                .append(char(index * 17))
                .append('\0')
                .append(char(row == height - 1 ? 1 : 0));
            pixels.append(line);
            continue;
        }
        std::uint32_t bits = 0;
        int filled = 0;
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel <= 8) {
                bits = (bits << bitsPerPixel) | std::uint32_t(index);
                filled += bitsPerPixel;
                if (filled == 8) {
                    line.append(char(bits));
                    bits = 0;
                    filled = 0;
                }
            } else if (bitsPerPixel == 16) {
                const std::uint32_t value =
                    kind == BmpKind::BitFields565
                        ? ((qRed(colour) >> 3) << 11) | ((qGreen(colour) >> 2) << 5) | (qBlue(colour) >> 3)
                        : ((qRed(colour) >> 3) << 10) | ((qGreen(colour) >> 3) << 5) | (qBlue(colour) >> 3);
                putLittle(line, value, 2);
            } else {
                line.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour)));
                if (bitsPerPixel == 32) {
                    line.append('\0');
                }
            }
        }
        if (filled > 0) {
            line.append(char(bits << (8 - filled)));
        }
        line.append(QByteArray(stride - line.size(), '\0'));
        pixels.append(line);
    }
    const int paletteSize = bitsPerPixel <= 8 ? (1 << bitsPerPixel) : 0;
    const bool bitFields = kind == BmpKind::BitFields565;
    const std::uint32_t compression = kind == BmpKind::Rle8   ? 1
                                      : kind == BmpKind::Rle4 ? 2
                                      : bitFields             ? 3
                                                              : 0;
    const int offset = 14 + 40 + (bitFields ? 12 : 0) + 4 * paletteSize;
    QByteArray bytes("BM");
    putLittle(bytes, std::uint32_t(offset + pixels.size()), 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, std::uint32_t(offset), 4);
    putLittle(bytes, 40, 4);
    putLittle(bytes, std::uint32_t(width), 4);
    putLittle(bytes, std::uint32_t(topDown ? -height : height), 4);
    putLittle(bytes, 1, 2);
    putLittle(bytes, std::uint32_t(bitsPerPixel), 2);
    putLittle(bytes, compression, 4);
    putLittle(bytes, std::uint32_t(pixels.size()), 4);
    putLittle(bytes, 2835, 4);
    putLittle(bytes, 2835, 4);
    putLittle(bytes, std::uint32_t(paletteSize), 4);
    putLittle(bytes, 0, 4);
    if (bitFields) {
        putLittle(bytes, 0xF800, 4);
        putLittle(bytes, 0x07E0, 4);
        putLittle(bytes, 0x001F, 4);
    }
    for (int i = 0; i < paletteSize; ++i) {
        const QRgb colour = colours[std::min(i, 2)];
        bytes.append(char(qBlue(colour)))
            .append(char(qGreen(colour)))
            .append(char(qRed(colour)))
            .append('\0');
    }
    return bytes + pixels;
}

// One frame of a GIF: all pixels the colour index given, in 3-bit codes (a clear code
// before every second pixel keeps the code size from growing).
inline QByteArray gifFrame(int width, int height, int index) {
    QByteArray frame;
    frame.append(char(0x2C));
    putLittle(frame, 0, 4);
    putLittle(frame, std::uint32_t(width), 2);
    putLittle(frame, std::uint32_t(height), 2);
    frame.append('\0').append(char(2));
    QByteArray data;
    std::uint32_t buffer = 0;
    int count = 0;
    auto put = [&](std::uint32_t code) {
        buffer |= code << count;
        count += 3;
        while (count >= 8) {
            data.append(char(buffer & 0xFF));
            buffer >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0) {
            put(4);
        }
        put(std::uint32_t(index));
    }
    put(5);
    if (count > 0) {
        data.append(char(buffer & 0xFF));
    }
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        frame.append(char(block.size())).append(block);
    }
    frame.append('\0');
    return frame;
}

// A GIF with a four-colour table (black, red, green, blue) whose frames have the indices
// given; the logical screen may claim another size than the frames'.
inline QByteArray gif(int width, int height, const std::vector<int>& frames, int screenWidth = 0,
                      int screenHeight = 0) {
    QByteArray bytes("GIF89a");
    putLittle(bytes, std::uint32_t(screenWidth ? screenWidth : width), 2);
    putLittle(bytes, std::uint32_t(screenHeight ? screenHeight : height), 2);
    bytes.append(char(0x81)).append('\0').append('\0');
    for (QRgb colour : {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        bytes.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    }
    for (int index : frames) {
        bytes.append(gifFrame(width, height, index));
    }
    bytes.append(char(0x3B));
    return bytes;
}

// The TIFF types an orientation tag is found stored with.
enum class TiffType : std::uint16_t { Short = 3, Long = 4, SignedShort = 8, SignedLong = 9 };

// The bytes with the EXIF orientation tag set, as an APP1 segment right after the SOI. The
// value sits in the entry's first bytes, as wide as its type.
inline QByteArray withExifOrientation(const QByteArray& jpeg, std::int64_t orientation,
                                      TiffType type = TiffType::Short) {
    QByteArray tiff("II*\0", 4);
    putLittle(tiff, 8, 4);
    putLittle(tiff, 1, 2);
    putLittle(tiff, 0x0112, 2);
    putLittle(tiff, std::uint32_t(type), 2);
    putLittle(tiff, 1, 4);
    const bool wide = type == TiffType::Long || type == TiffType::SignedLong;
    putLittle(tiff, std::uint32_t(orientation) & (wide ? 0xFFFFFFFFu : 0xFFFFu), wide ? 4 : 2);
    if (!wide) {
        putLittle(tiff, 0, 2);
    }
    putLittle(tiff, 0, 4);
    QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// The bytes with the frame header's height and width replaced.
inline QByteArray withJpegSize(QByteArray jpeg, int width, int height) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return jpeg;
}

}  // namespace velmira::test
