/*
 * Turns uncompressed 24- and 32-bit bitmap rows into a Format_RGB32 picture without a general
 * image reader. plainRowsBitmap is the gate, and decodeBitmapRows relies on its answer without
 * testing depth or compression again. Rows are read in batches into one buffer, converted one by
 * one and placed top-down or bottom-up. On failure the picture is empty but the size is still
 * returned.
 */
#include "viewer/BitmapDecoder.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

#include "viewer/FreshPicture.h"

namespace velmira {

namespace {

// Also the longest stretch between two looks at the cancel flag, unless a single row is larger.
constexpr std::size_t kReadBytes = std::size_t(2) * 1024 * 1024;

// The first byte in the file becomes the lowest on any host, which the shifts in rowFrom24 rely
// on.
std::uint32_t littleWord(const uchar* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return qFromLittleEndian(word);
}

// Four pixels (twelve bytes of blue, green, red) from three words at a time, then the rest
// one by one.
void rowFrom24(const uchar* source, QRgb* target, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4, source += 12) {
        const std::uint32_t first = littleWord(source);
        const std::uint32_t second = littleWord(source + 4);
        const std::uint32_t third = littleWord(source + 8);
        target[x] = 0xFF000000u | (first & 0xFFFFFFu);
        // With bytes 3..5 as 10 20 30 in hex, this gives 0xFF302010.
        target[x + 1] = 0xFF000000u | (first >> 24) | ((second & 0xFFFFu) << 8);
        target[x + 2] = 0xFF000000u | (second >> 16) | ((third & 0xFFu) << 16);
        target[x + 3] = 0xFF000000u | (third >> 8);
    }
    for (; x < width; ++x, source += 3) {
        target[x] = 0xFF000000u | (QRgb(source[2]) << 16) | (QRgb(source[1]) << 8) | source[0];
    }
}

// The fourth byte of a plain 32-bit row means nothing; the shown format wants it opaque.
void rowFrom32(const uchar* source, QRgb* target, int width) {
    for (int x = 0; x < width; ++x, source += 4) {
        target[x] = 0xFF000000u | (QRgb(source[2]) << 16) | (QRgb(source[1]) << 8) | source[0];
    }
}

}  // namespace

bool plainRowsBitmap(const BitmapHeader& header) {
    return (header.infoSize == 40 || header.infoSize == 12) && header.compression == 0 &&
           (header.bitsPerPixel == 24 || header.bitsPerPixel == 32) && header.size.isValid();
}

LoadedPicture decodeBitmapRows(FileBytes& file, const BitmapHeader& header, QImage recycled,
                               const CancelFlag* cancel) {
    const QSize size = header.size;
    QImage picture;
    // A copy kept by the caller makes isDetached() false, so the caller has to move its picture
    // in.
    if (recycled.size() == size && recycled.format() == QImage::Format_RGB32 && recycled.isDetached()) {
        picture = std::move(recycled);
    } else {
        // Frees the old pixels before the new ones are allocated, so both are never held together.
        recycled = QImage();
        picture = freshPicture(size, QImage::Format_RGB32);
    }
    if (picture.isNull()) {
        return {QImage(), LoadFailure::OutOfMemory, size};
    }
    const int width = size.width();
    const int height = size.height();
    const int bytesPerPixel = header.bitsPerPixel / 8;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and give a stride of 16.
    const std::int64_t stride = (std::int64_t(width) * header.bitsPerPixel + 31) / 32 * 4;
    const std::int64_t lastRowBytes = std::int64_t(width) * bytesPerPixel;
    // At least one row, even when it exceeds kReadBytes.
    const int rowsPerRead = int(std::max<std::int64_t>(1, std::int64_t(kReadBytes) / stride));
    std::vector<uchar> buffer(std::size_t(stride * std::min(rowsPerRead, height)));
    const auto convert = bytesPerPixel == 3 ? rowFrom24 : rowFrom32;
    for (int first = 0; first < height; first += rowsPerRead) {
        if (cancelled(cancel)) {
            return {QImage(), LoadFailure::Cancelled, size};
        }
        const int count = std::min(rowsPerRead, height - first);
        // checkBitmap made sure the rows are all there; the last needs no padding.
        const std::int64_t bytes = stride * (count - 1) + (first + count == height ? lastRowBytes : stride);
        if (!file.read(header.dataOffset + stride * first, std::size_t(bytes), buffer.data())) {
            return {QImage(), file.readFailed() ? LoadFailure::ReadError : LoadFailure::Truncated, size};
        }
        for (int row = 0; row < count; ++row) {
            const int fileRow = first + row;
            // Bottom-up files start with the lowest line: with height 10, file row 0 goes to y 9.
            const int y = header.topDown ? fileRow : height - 1 - fileRow;
            convert(buffer.data() + stride * row, reinterpret_cast<QRgb*>(picture.scanLine(y)), width);
        }
    }
    return {std::move(picture), LoadFailure::None, size};
}

}  // namespace velmira
