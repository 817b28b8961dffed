/*
 * Finds the orientation tag in an Exif payload and applies it to a picture. exifOrientation checks
 * the signature and the byte order mark, then walks the first TIFF directory through a TiffReader,
 * which hides the byte order. Whatever it cannot read or accept ends as 1, a value for which
 * applyExifOrientation returns the picture unchanged, so the two can be chained without a test for
 * failure.
 */
#include "viewer/ExifOrientation.h"

#include <QTransform>
#include <cstdint>
#include <cstring>

namespace velmira {

namespace {

// A view of the TIFF part that does not own its bytes. Offsets count from the byte order mark, as
// those stored in the file do. read16 and read32 check nothing, so an offset must first pass has()
// or be covered by a size test.
class TiffReader {
public:
    TiffReader(const unsigned char* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool has(std::size_t offset, std::size_t length) const {
        // Subtracting after the first test keeps a huge offset or length from wrapping a sum
        // around.
        return offset <= size_ && length <= size_ - offset;
    }
    std::uint16_t read16(std::size_t offset) const {
        const unsigned char* p = data_ + offset;
        return bigEndian_ ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t((p[1] << 8) | p[0]);
    }
    std::uint32_t read32(std::size_t offset) const {
        const std::uint32_t high = read16(offset + (bigEndian_ ? 0 : 2));
        const std::uint32_t low = read16(offset + (bigEndian_ ? 2 : 0));
        return (high << 16) | low;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    bool bigEndian_;
};

constexpr std::uint16_t kOrientationTag = 0x0112;
// The integer types a writer may store the tag with; all but SHORT are off the standard,
// but cameras and libraries write them.
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kSignedShort = 8;
constexpr std::uint16_t kSignedLong = 9;

// The tag's first value when it lies in the entry itself, or 0 when it is of another type.
std::int64_t inlineInteger(const TiffReader& reader, std::size_t entry) {
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, value at 8. The value field has four
    // bytes, so two shorts or one long fit; with a larger count it holds an offset instead, and
    // the result is 0.
    const std::uint16_t type = reader.read16(entry + 2);
    const std::uint32_t count = reader.read32(entry + 4);
    if (count == 0) {
        return 0;
    }
    switch (type) {
        case kShort:
            return count <= 2 ? reader.read16(entry + 8) : 0;
        case kSignedShort:
            return count <= 2 ? std::int16_t(reader.read16(entry + 8)) : 0;
        case kLong:
            return count == 1 ? std::int64_t(reader.read32(entry + 8)) : 0;
        case kSignedLong:
            return count == 1 ? std::int32_t(reader.read32(entry + 8)) : 0;
        default:
            return 0;
    }
}

}  // namespace

int exifOrientation(const unsigned char* payload, std::size_t size) {
    static constexpr unsigned char kSignature[] = {'E', 'x', 'i', 'f', 0, 0};
    // The eight bytes past the signature are the TIFF header, so the reads at 2 and 4 below stay
    // inside without a has() call.
    if (size < sizeof kSignature + 8 || std::memcmp(payload, kSignature, sizeof kSignature) != 0) {
        return 1;
    }
    const unsigned char* tiff = payload + sizeof kSignature;
    const std::size_t tiffSize = size - sizeof kSignature;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const TiffReader reader(tiff, tiffSize, bigEndian);
    if (reader.read16(2) != 42) {
        return 1;
    }
    const std::size_t directory = reader.read32(4);
    if (!reader.has(directory, 2)) {
        return 1;
    }
    const std::size_t entries = reader.read16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (!reader.has(entry, 12)) {
            return 1;
        }
        if (reader.read16(entry) == kOrientationTag) {
            const std::int64_t orientation = inlineInteger(reader, entry);
            return orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
        }
    }
    return 1;
}

QImage applyExifOrientation(QImage picture, int orientation) {
    // Mirror first (across the vertical axis, the horizontal one, or both), then turn a
    // quarter clockwise where the tag asks for it.
    bool mirrorHorizontally = false;
    bool mirrorVertically = false;
    bool turn = false;
    switch (orientation) {
        case 2:
            mirrorHorizontally = true;
            break;
        case 3:
            mirrorHorizontally = mirrorVertically = true;
            break;
        case 4:
            mirrorVertically = true;
            break;
        case 5:
            // A vertical mirror and then a clockwise quarter turn make a transpose: pixel (x, y)
            // ends at (y, x).
            mirrorVertically = turn = true;
            break;
        case 6:
            turn = true;
            break;
        case 7:
            mirrorHorizontally = turn = true;
            break;
        case 8:
            // Both mirrors together are a half turn; with the quarter turn that makes three
            // quarters clockwise, or one counter-clockwise.
            mirrorHorizontally = mirrorVertically = turn = true;
            break;
        default:
            return picture;
    }
    if (mirrorHorizontally || mirrorVertically) {
        picture = std::move(picture).mirrored(mirrorHorizontally, mirrorVertically);
    }
    if (turn) {
        picture = picture.transformed(QTransform().rotate(90));
    }
    return picture;
}

}  // namespace velmira
