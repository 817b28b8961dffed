#pragma once

// JPEGs that Qt's writer does not make: four-ink pictures written through libjpeg, and
// progressive ones of many scans written by hand.

#include <QByteArray>
#include <QColor>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace velmira::test {

using Inks = std::array<std::uint8_t, 4>;

enum class InkModel { Cmyk, Ycck };
enum class AdobeMarker { Written, Left };

// A four-ink JPEG whose pixel (x, y) stores the inks given, as the file holds them; with
// the Adobe marker the inks are inverted (255 is none), without it they are the ink itself.
inline QByteArray inkJpeg(int width, int height, const std::function<Inks(int, int)>& ink, InkModel model,
                          AdobeMarker adobe, bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, model == InkModel::Cmyk ? JCS_CMYK : JCS_YCCK);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    info.write_Adobe_marker = adobe == AdobeMarker::Written ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * 4);
    while (int(info.next_scanline) < height) {
        for (int x = 0; x < width; ++x) {
            const Inks pixel = ink(x, int(info.next_scanline));
            std::copy(pixel.begin(), pixel.end(), row.begin() + std::ptrdiff_t(4) * x);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

// Packs Huffman codes into entropy-coded bytes, a 0 after every 0xFF.
class BitWriter {
public:
    explicit BitWriter(QByteArray& out) : out_(out) {}
    void put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = std::uint8_t((byte_ << 1) | ((bits >> i) & 1));
            if (++filled_ == 8) {
                flushByte();
            }
        }
    }
    // Pads the last byte with 1 bits.
    void finish() {
        while (filled_ != 0) {
            put(1, 1);
        }
    }
    void zeros(std::int64_t count) {  // many 0 bits at once
        while (filled_ != 0 && count > 0) {
            put(0, 1);
            --count;
        }
        out_.append(QByteArray(qsizetype(count / 8), '\0'));
        put(0, int(count % 8));
    }

private:
    void flushByte() {
        out_.append(char(byte_));
        if (byte_ == 0xFF) {
            out_.append('\0');
        }
        byte_ = 0;
        filled_ = 0;
    }
    QByteArray& out_;
    std::uint8_t byte_ = 0;
    int filled_ = 0;
};

inline void segment(QByteArray& out, int marker, const QByteArray& payload) {
    out.append(char(0xFF)).append(char(marker));
    out.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    out.append(payload);
}

// A flat mid-grey progressive JPEG of one DC scan and acScans scans that only say "all
// blocks end here": each coefficient from the first on gets a first scan at the coarsest
// bit and refinements down to bit 0, a valid progression that costs the encoder nothing
// and the decoder a visit of every block each time.
inline QByteArray emptyScansJpeg(int width, int height, int acScans) {
    QByteArray out("\xFF\xD8", 2);
    segment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame.append(char(8)).append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF));
    frame.append(char(1)).append(char(1)).append(char(0x11)).append('\0');
    segment(out, 0xC2, frame);
    // One code of one bit each: DC category 0, and the run of 2^14 to 2^15 - 1 ending blocks.
    QByteArray dc("\x00", 1);
    dc.append(char(1)).append(QByteArray(15, '\0')).append('\0');
    segment(out, 0xC4, dc);
    QByteArray ac("\x10", 1);
    ac.append(char(1)).append(QByteArray(15, '\0')).append(char(0xE0));
    segment(out, 0xC4, ac);
    const std::int64_t blocks = std::int64_t((width + 7) / 8) * ((height + 7) / 8);
    const auto scanHeader = [&out](int first, int last, int high, int low) {
        QByteArray header;
        header.append(char(1)).append(char(1)).append('\0');
        header.append(char(first)).append(char(last)).append(char((high << 4) | low));
        segment(out, 0xDA, header);
    };
    scanHeader(0, 0, 0, 0);
    {
        BitWriter bits(out);
        bits.zeros(blocks);
        bits.finish();
    }
    constexpr int kCoarsest = 13;
    int done = 0;
    for (int coefficient = 1; coefficient <= 63 && done < acScans; ++coefficient) {
        for (int bit = kCoarsest; bit >= 0 && done < acScans; --bit, ++done) {
            scanHeader(coefficient, coefficient, bit == kCoarsest ? 0 : bit + 1, bit);
            BitWriter bits(out);
            std::int64_t left = blocks;
            while (left > 0) {
                // Runs of 2^14 + extra blocks; the smallest run this code gives is 2^14, so
                // the last two share what is left when it is less.
                std::int64_t run = std::min<std::int64_t>(left, 32767);
                if (left - run > 0 && left - run < 16384) {
                    run = left - 16384;
                }
                if (run < 16384) {
                    run = left;  // a picture of fewer blocks: one shorter run, see below
                }
                if (run >= 16384) {
                    bits.put(0, 1);
                    bits.put(std::uint32_t(run - 16384), 14);
                } else {
                    bits.put(0, 1);  // 2^14 blocks claimed; the scan ends before them
                    bits.put(0, 14);
                }
                left -= run;
            }
            bits.finish();
        }
    }
    out.append("\xFF\xD9", 2);
    return out;
}

// The headers of a progressive four-ink JPEG with scans scan headers, each followed by one
// byte of data: what its scans ask of a decoder is known before any of them is decoded.
inline QByteArray manyScansInkJpeg(int width, int height, int scans) {
    QByteArray out("\xFF\xD8", 2);
    QByteArray adobe("Adobe\0\x64\0\0\0\0\0", 12);
    segment(out, 0xEE, adobe);
    segment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame.append(char(8)).append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF)).append(char(4));
    for (int component = 1; component <= 4; ++component) {
        frame.append(char(component)).append(char(0x11)).append('\0');
    }
    segment(out, 0xC2, frame);
    QByteArray dc("\x00", 1);
    dc.append(char(1)).append(QByteArray(15, '\0')).append('\0');
    segment(out, 0xC4, dc);
    QByteArray all("\x04", 1);
    for (int component = 1; component <= 4; ++component) {
        all.append(char(component)).append('\0');
    }
    all.append('\0').append('\0').append('\0');
    segment(out, 0xDA, all);
    out.append('\0');
    for (int scan = 1; scan < scans; ++scan) {
        QByteArray header;
        header.append(char(1)).append(char(1 + scan % 4)).append('\0');
        header.append(char(1 + scan % 63)).append(char(1 + scan % 63)).append('\0');
        segment(out, 0xDA, header);
        out.append('\0');
    }
    return out.append("\xFF\xD9", 2);
}

}  // namespace velmira::test
