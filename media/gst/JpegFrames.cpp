/*
 * Finds frame borders in a JPEG byte stream without decoding it, walking from marker to marker.
 * The caller's cut carries the place reached from one call to the next, so data must keep
 * beginning at the same frame start, and each new frame needs a fresh cut.
 */
#include "media/gst/JpegFrames.h"

namespace velmira::gst {

std::size_t jpegFrameStart(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at + 1 < size && !(data[at] == 0xFF && data[at + 1] == 0xD8)) {
        ++at;
    }
    return at;
}

namespace {

bool isRestart(std::uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

}  // namespace

std::size_t jpegFrameEnd(const std::uint8_t* data, std::size_t size, JpegFrameCut& cut) {
    std::size_t at = cut.scanned;
    while (true) {
        if (cut.inEntropy) {
            // The last byte is left for the next call, since a 0xFF there cannot be judged without
            // the byte after it.
            while (at + 1 < size && !(data[at] == 0xFF && data[at + 1] != 0x00 && !isRestart(data[at + 1]))) {
                ++at;
            }
            if (at + 1 >= size) {
                break;
            }
            cut.inEntropy = false;
        }
        if (at + 2 > size) {
            break;
        }
        const std::uint8_t marker = data[at + 1];
        if (data[at] != 0xFF) {
            cut.inEntropy = true;  // lost: look for the next marker
        } else if (marker == 0xFF) {
            ++at;  // a fill byte
        } else if (marker == 0xD9) {
            return at + 2;
        } else if (marker == 0xD8) {
            return at;
        } else if (isRestart(marker) || marker == 0x01) {
            at += 2;
        } else {
            if (at + 4 > size) {
                break;
            }
            const std::size_t length = (std::size_t(data[at + 2]) << 8) | data[at + 3];
            at += 2;
            if (length >= 2) {
                // The length counts its own two bytes: a marker at 20 with length 16 puts the next
                // one at 38. That may lie past size; the next call then resumes from there.
                at += length;
                cut.inEntropy = marker == 0xDA;
            } else {
                cut.inEntropy = true;
            }
        }
    }
    cut.scanned = at;
    return 0;
}

}  // namespace velmira::gst
