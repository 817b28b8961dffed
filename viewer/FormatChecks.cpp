/*
 * Reads the first bytes of BMP, GIF, PNG, MNG and WebP files through FileBytes and judges them
 * without decoding a pixel. checkBitmap and checkGif work out where the picture data must end and
 * compare that with the file, while pngFamilySize and webpSize only pick out dimensions and return
 * an empty QSize for what they don't recognise. Fields are assembled byte by byte, by little or
 * the big-endian lambda, so neither alignment nor the machine's byte order matters. Offsets are
 * kept in 64 bits, so sums of 32-bit header fields can't wrap. No state outlives a call.
 */
#include "viewer/FormatChecks.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace velmira {

namespace {

// Takes at most 4 bytes, since value holds 32 bits. It starts at the last byte, which is the most
// significant: 0x34 0x12 gives 0x12, then 0x1234.
std::uint32_t little(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// The mask must not be 0: countr_zero would give 32, and shifting a 32-bit value by that is
// undefined. soundMasks sorts out zeros first. With the low zeros gone, a single run plus one
// shares no bit with itself: 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0, while 0x05 & 0x06 leaves
// 4. A full mask wraps to 0 and passes too.
bool contiguous(std::uint32_t mask) {
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Red, green and blue each need a run of bits of their own within the pixel; alpha may be
// absent.
bool soundMasks(const std::uint32_t (&masks)[4], int bitsPerPixel) {
    // Shifted in 64 bits because bitsPerPixel may be 32, which would be undefined in a 32-bit
    // type.
    const std::uint64_t pixelBits = (std::uint64_t(1) << bitsPerPixel) - 1;
    std::uint32_t seen = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t mask = masks[i];
        if (mask == 0) {
            if (i < 3) {
                return false;
            }
            continue;
        }
        if (!contiguous(mask) || (mask & seen) != 0 || (mask & ~pixelBits) != 0) {
            return false;
        }
        // Collects the bits already taken, so a later channel that overlaps an earlier one is
        // refused.
        seen |= mask;
    }
    return true;
}

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

}  // namespace

// Works in order: file header, info header, dimensions, compression, then the length of the pixel
// data. facts is filled as soon as the dimensions and depth hold, so a caller has the size even
// when a later step returns Damaged or Truncated.
LoadFailure checkBitmap(FileBytes& file, BitmapHeader& facts) {
    // Zeroed because a short info header leaves later fields unread; those then count as 0 and not
    // as stray memory.
    unsigned char header[14 + 124 + 16] = {};
    // 14 bytes of file header and the first 4 of the info header, which hold the info header's own
    // length.
    if (!file.read(0, 18, header)) {
        return file.readFailed() ? LoadFailure::ReadError : LoadFailure::Truncated;
    }
    const std::int64_t dataOffset = little(header + 10, 4);
    const std::uint32_t infoSize = little(header + 14, 4);
    // The upper bound also keeps the next read inside the buffer: 18 + 120 is 138 of its 154
    // bytes.
    if (infoSize < 12 || infoSize > 124) {
        return LoadFailure::Damaged;
    }
    if (!file.read(18, infoSize - 4, header + 18)) {
        return file.readFailed() ? LoadFailure::ReadError : LoadFailure::Truncated;
    }

    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t imageSize = 0;
    // The 12-byte header has unsigned 16-bit sides and no compression field, so its rows can't be
    // top-down.
    if (infoSize == 12) {
        width = little(header + 18, 2);
        height = little(header + 20, 2);
        bitsPerPixel = int(little(header + 24, 2));
    } else {
        // The casts bring back the sign: 0xFFFFFFFF becomes -1. A negative height means that rows
        // are stored from the top; a negative width is refused below.
        width = std::int32_t(little(header + 18, 4));
        height = std::int32_t(little(header + 22, 4));
        bitsPerPixel = int(little(header + 28, 2));
        // Each field is used only when the header is long enough to hold it: compression ends at
        // byte 20 of the info header, the image size at byte 24.
        compression = infoSize >= 20 ? little(header + 30, 4) : kRgb;
        imageSize = infoSize >= 24 ? little(header + 34, 4) : 0;
    }
    // INT_MIN is refused because its negation doesn't fit the int that the size is stored in.
    if (width <= 0 || height == 0 || height == INT_MIN) {
        return LoadFailure::Damaged;
    }
    switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return LoadFailure::Damaged;
    }
    const bool topDown = height < 0;
    const std::int64_t rows = topDown ? -height : height;
    facts.size = QSize(int(std::min<std::int64_t>(width, INT_MAX)), int(rows));
    facts.infoSize = infoSize;
    facts.bitsPerPixel = bitsPerPixel;
    facts.compression = compression;
    facts.dataOffset = dataOffset;
    facts.topDown = topDown;

    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (bitsPerPixel != 16 && bitsPerPixel != 32) {
            return LoadFailure::Damaged;
        }
        // The masks sit in the larger headers, or right after the 40-byte one.
        std::uint32_t masks[4] = {};
        // This count matters only for masks that follow the header. In a larger header its length
        // decides, and an alpha mask found there is checked even for kBitFields.
        const int count = compression == kAlphaBitFields ? 4 : 3;
        if (infoSize >= 52) {
            for (int i = 0; i < (infoSize >= 56 ? 4 : 3); ++i) {
                masks[i] = little(header + 54 + std::ptrdiff_t(4) * i, 4);
            }
        } else {
            unsigned char extra[16];
            if (!file.read(14 + infoSize, std::size_t(4 * count), extra)) {
                return file.readFailed() ? LoadFailure::ReadError : LoadFailure::Truncated;
            }
            for (int i = 0; i < count; ++i) {
                masks[i] = little(extra + std::ptrdiff_t(4) * i, 4);
            }
        }
        if (!soundMasks(masks, bitsPerPixel)) {
            return LoadFailure::Damaged;
        }
    } else if (compression == kRle8 || compression == kRle4) {
        // Each run-length kind goes with one depth, and its rows can't be stored from the top.
        if (bitsPerPixel != (compression == kRle8 ? 8 : 4) || topDown) {
            return LoadFailure::Damaged;
        }
        facts.runLength = true;
    } else if (compression != kRgb) {
        return LoadFailure::None;  // a kind the general decoder may or may not know
    }

    if (dataOffset >= file.fileSize()) {
        return LoadFailure::Truncated;
    }
    if (compression == kRle8 || compression == kRle4) {
        // Run-length data has no length that follows from the dimensions, so only a stated image
        // size can be checked. A size of 0 states nothing and passes.
        return imageSize != 0 && dataOffset + imageSize > file.fileSize() ? LoadFailure::Truncated
                                                                          : LoadFailure::None;
    }
    // The last row needs no padding. Compared by division: stride × rows passes 2^63 for
    // the widest and tallest headers.
    const std::int64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    // For 3 pixels of 24 bits the stride is 12 bytes and the last row 9, so two rows need 21
    // bytes. With 20 available, (20 - 9) / 12 is 0, less than the 1 row before the last, and the
    // file is Truncated; with 21 it passes.
    const std::int64_t lastRowBytes = (width * bitsPerPixel + 7) / 8;
    const std::int64_t available = file.fileSize() - dataOffset;
    if (available < lastRowBytes || rows - 1 > (available - lastRowBytes) / stride) {
        return LoadFailure::Truncated;
    }
    return LoadFailure::None;
}

namespace {

// Skips a run of GIF sub-blocks from offset; false when the file ends inside it.
bool skipSubBlocks(FileBytes& file, std::int64_t& offset) {
    for (;;) {
        const int length = file.at(offset);
        if (length < 0) {
            return false;
        }
        offset += 1 + length;
        if (length == 0) {
            return true;
        }
        if (offset > file.fileSize()) {
            return false;
        }
    }
}

}  // namespace

// Walks from block to block by their lengths and never unpacks the picture. The signature isn't
// checked here. screen is set once the 13-byte header is read, so it is filled even when a later
// block is cut short.
LoadFailure checkGif(FileBytes& file, QSize& screen) {
    const auto ended = [&file] {
        return file.readFailed() ? LoadFailure::ReadError : LoadFailure::Truncated;
    };
    unsigned char header[13];
    if (!file.read(0, sizeof header, header)) {
        return ended();
    }
    screen = QSize(int(little(header + 6, 2)), int(little(header + 8, 2)));
    std::int64_t offset = 13;
    if (header[10] & 0x80) {
        // A colour table has 2 << n entries of 3 bytes: n = 7 gives 256 entries, 768 bytes.
        offset += 3 * (std::int64_t(2) << (header[10] & 7));
    }
    for (;;) {
        const int block = file.at(offset);
        if (block < 0) {
            return ended();
        }
        if (block == 0x21) {  // an extension: its label, then sub-blocks
            offset += 2;
            if (!skipSubBlocks(file, offset)) {
                return ended();
            }
        } else if (block == 0x2C) {  // the first picture
            // The descriptor takes 10 bytes with its 0x2C, and the last one holds the flags for a
            // colour table of the picture's own.
            const int flags = file.at(offset + 9);
            if (flags < 0) {
                return ended();
            }
            offset += 10;
            if (flags & 0x80) {
                offset += 3 * (std::int64_t(2) << (flags & 7));
            }
            offset += 1;  // the smallest code size
            return skipSubBlocks(file, offset) ? LoadFailure::None : ended();
        } else {
            return LoadFailure::Damaged;  // the trailer before any picture, or no block at all
        }
    }
}

// 24 bytes are enough: 8 of signature, 4 of chunk length, 4 of chunk name, then width and height.
QSize pngFamilySize(FileBytes& file) {
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr unsigned char kMng[] = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[24];
    if (!file.read(0, sizeof header, header)) {
        return {};
    }
    const bool png = std::equal(kPng, kPng + 8, header) && std::equal(header + 12, header + 16, "IHDR");
    const bool mng = std::equal(kMng, kMng + 8, header) && std::equal(header + 12, header + 16, "MHDR");
    if (!png && !mng) {
        return {};
    }
    const auto big = [](const unsigned char* p) {
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    const std::uint32_t width = big(header + 16);
    const std::uint32_t height = big(header + 20);
    // Tested while still unsigned, since a value over INT_MAX wouldn't survive the conversion to
    // int.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) {
        return {};
    }
    return QSize(int(width), int(height));
}

// All 30 bytes must be there whichever chunk comes first; the VP8X height ends exactly at the last
// of them.
QSize webpSize(FileBytes& file) {
    unsigned char header[30];
    if (!file.read(0, sizeof header, header) || !std::equal(header, header + 4, "RIFF") ||
        !std::equal(header + 8, header + 12, "WEBP")) {
        return {};
    }
    const unsigned char* chunk = header + 12;
    const unsigned char* data = header + 20;
    if (std::equal(chunk, chunk + 4, "VP8X")) {
        // Stored as 24-bit values one less than the side, so 0 means 1 pixel.
        return QSize(int(little(data + 4, 3)) + 1, int(little(data + 7, 3)) + 1);
    }
    if (std::equal(chunk, chunk + 4, "VP8L") && data[0] == 0x2F) {
        // Two 14-bit fields, width lowest, each one less than the side: a stored 99 means 100
        // pixels.
        const std::uint32_t bits = little(data + 1, 4);
        return QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
    }
    if (std::equal(chunk, chunk + 4, "VP8 ") && data[3] == 0x9D && data[4] == 0x01 && data[5] == 0x2A) {
        // Here the sides are stored as they are. The upper two bits of each field are a scaling
        // hint and are masked off.
        return QSize(int(little(data + 6, 2) & 0x3FFF), int(little(data + 8, 2) & 0x3FFF));
    }
    return {};
}

}  // namespace velmira
