// Arbitrary bytes through the cutting of a bare JPEG stream into frames: fed all at once
// or a piece at a time (cut where the first bytes say), the cut must find the same end,
// never past the bytes it was given, and never before the start marker's two bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/gst/JpegFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the pieces' length; the frame follows its start marker.
    const std::size_t piece = 1 + ((std::size_t(data[0]) << 8 | data[1]) % 97);
    std::vector<std::uint8_t> frame{0xFF, 0xD8};
    frame.insert(frame.end(), data + 2, data + size);

    velmira::gst::JpegFrameCut whole;
    const std::size_t end = velmira::gst::jpegFrameEnd(frame.data(), frame.size(), whole);
    if (end != 0 && (end < 2 || end > frame.size())) {
        std::fprintf(stderr, "end %zu of %zu bytes\n", end, frame.size());
        std::abort();
    }
    velmira::gst::JpegFrameCut pieces;
    std::size_t found = 0;
    for (std::size_t given = std::min(piece, frame.size()); found == 0;
         given = std::min(given + piece, frame.size())) {
        found = velmira::gst::jpegFrameEnd(frame.data(), given, pieces);
        if (found > given) {
            std::fprintf(stderr, "end %zu past the %zu bytes given\n", found, given);
            std::abort();
        }
        if (given == frame.size()) {
            break;
        }
    }
    if (found != end) {
        std::fprintf(stderr, "a piece at a time: end %zu, all at once: %zu\n", found, end);
        std::abort();
    }
    const std::size_t start = velmira::gst::jpegFrameStart(data, size);
    if (start >= size ||
        (start + 1 < size && !(data[start] == 0xFF && data[start + 1] == 0xD8) && start != size - 1)) {
        std::fprintf(stderr, "start %zu of %zu bytes\n", start, size);
        std::abort();
    }
    return 0;
}
