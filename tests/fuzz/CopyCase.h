#pragma once

// One call of a surface copy as the copies fuzzer reads it from its input bytes, and the
// same case written back as bytes for the seed corpus.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmira::fuzz {

enum class CopyKind : std::uint8_t { Block, Stretch, ClearStage, FillRect };

struct SurfaceShape {
    int width = 1;    // 1 ..= kMaximumSide
    int height = 1;   // 1 ..= kMaximumSide
    int padding = 0;  // pixels past the width in each row, 0 ..= kMaximumPadding
};

struct CopyCase {
    CopyKind kind = CopyKind::Block;
    SurfaceShape target;
    SurfaceShape source;
    // x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight (fillRect uses the
    // first four).
    std::int32_t values[8] = {};
    std::uint32_t seed = 0;  // the pixels' pattern, and fillRect's colour
};

constexpr int kMaximumSide = 320;
constexpr int kMaximumPadding = 15;

// Reads bytes from the front; past the end every byte is 0.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }
    std::uint32_t word(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= std::uint32_t(byte()) << (8 * i);
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

// A value from a selector byte and the bytes it asks for: small values (from the selector
// alone, so that short inputs make whole cases, and 1 past the end of the input) most of the
// time, values around the images, the ends of the 32-bit range and arbitrary words
// otherwise.
inline std::int32_t readValue(ByteReader& reader) {
    const std::uint8_t selector = reader.byte();
    const std::int32_t high = selector >> 3;  // 0 ..= 31
    switch (selector & 7) {
        case 0:
            return high + 1;
        case 1:
        case 2:
            return high - 16;
        case 3:
            return std::int32_t(reader.word(2) % 1001) - 500;
        case 4:
            return std::int32_t(reader.word(2) % (kMaximumSide + 1));
        case 5:
            return INT32_MAX - high;
        case 6:
            return INT32_MIN + high;
        default:
            return std::int32_t(reader.word(4));
    }
}

inline SurfaceShape readShape(ByteReader& reader) {
    SurfaceShape shape;
    shape.width = 1 + int(reader.word(2) % kMaximumSide);
    shape.height = 1 + int(reader.word(2) % kMaximumSide);
    shape.padding = int(reader.byte() % (kMaximumPadding + 1));
    return shape;
}

inline CopyCase readCopyCase(const std::uint8_t* data, std::size_t size) {
    ByteReader reader(data, size);
    CopyCase copy;
    copy.kind = CopyKind(reader.byte() % 4);
    copy.target = readShape(reader);
    copy.source = readShape(reader);
    for (std::int32_t& value : copy.values) {
        value = readValue(reader);
    }
    copy.seed = reader.word(4);
    return copy;
}

// The bytes that readCopyCase turns back into this case (every value as an arbitrary word).
inline std::vector<std::uint8_t> writeCopyCase(const CopyCase& copy) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes.push_back(std::uint8_t(value >> (8 * i)));
        }
    };
    const auto putShape = [&put](const SurfaceShape& shape) {
        put(std::uint32_t(shape.width - 1), 2);
        put(std::uint32_t(shape.height - 1), 2);
        put(std::uint32_t(shape.padding), 1);
    };
    put(std::uint32_t(copy.kind), 1);
    putShape(copy.target);
    putShape(copy.source);
    for (const std::int32_t value : copy.values) {
        put(7, 1);
        put(std::uint32_t(value), 4);
    }
    put(copy.seed, 4);
    return bytes;
}

}  // namespace velmira::fuzz
