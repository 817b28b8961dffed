#pragma once

#include <cstddef>
#include <cstdint>

namespace velmira::gst {

// Cutting a bare JPEG byte stream (no container around it) into its frames: a frame runs
// from a start marker (0xFFD8) to its end marker (0xFFD9). Each segment is stepped over by
// its length, so marker-like bytes inside one (an embedded thumbnail's) do not count, and
// the coded bytes of each scan are looked through, where 0xFF is followed by a stuffed 0x00
// or a restart marker. The look can stop wherever the bytes run out and go on when more
// come.

// Where the look at the current frame stands.
struct JpegFrameCut {
    bool inEntropy = false;   // within a scan's coded bytes
    std::size_t scanned = 2;  // bytes of the frame looked at, its start marker included
};

// The offset of the first start marker in data; when there is none, size - 1 (the last
// byte may begin one), or 0 for no byte at all.
std::size_t jpegFrameStart(const std::uint8_t* data, std::size_t size);

// For a frame whose start marker begins data: the offset just past its end marker, or of
// a new start marker that comes before it (the frame was cut short); 0 while neither has
// come, with cut keeping how far the look went.
std::size_t jpegFrameEnd(const std::uint8_t* data, std::size_t size, JpegFrameCut& cut);

}  // namespace velmira::gst
