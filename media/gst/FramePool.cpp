#include "media/gst/FramePool.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace velmira::gst {

namespace {

// Pictures a decoder of a codec with motion keeps past its references and its threads' own
// (two each: the one it decodes and the one it hands on): those waiting to be put back in
// display order, the one being shown and those in the converter and scaler. Measured with
// the stock H.264 decoder: 29 pictures of 4096 x 4096 with one thread, 35 with four.
constexpr int kMotionPicturesBeside = 12;
// A still codec's: the one shown and those on their way.
constexpr int kStillPicturesBeside = 3;
// What such a decoder keeps beside each picture for every block of 16 x 16 pixels: motion
// vectors, reference indices and block types (about 0.55 byte a pixel).
constexpr int kMotionBytesPerBlock = 144;

bool isStill(const char* codec) {
    for (const char* still : {"image/jpeg", "image/png", "video/x-dv", "video/x-raw"}) {
        if (std::strcmp(codec, still) == 0) {
            return true;
        }
    }
    return false;
}

// The reference frames a codec's streams may ask for. A stream says how many it uses, but
// it is the file's word: the most its codec allows is what it can make a decoder hold.
int mostReferenceFrames(const char* codec) {
    for (const char* fewReferences : {"video/mpeg", "video/x-divx", "video/x-xvid", "video/x-h263",
                                      "video/x-wmv", "video/x-msmpeg", "video/x-theora", "video/x-vp8"}) {
        if (std::strcmp(codec, fewReferences) == 0) {
            return 3;
        }
    }
    if (isStill(codec)) {
        return 0;
    }
    if (std::strcmp(codec, "video/x-vp9") == 0 || std::strcmp(codec, "video/x-av1") == 0) {
        return 8;
    }
    // H.264, H.265 and anything else: the most H.264 allows.
    return 16;
}

// Twice the bytes of a pixel, so that 4:2:0 counts whole. The parser in front of the
// decoder reads both from the stream's own header; without them the stream is taken as the
// common 4:2:0 in 8 bits.
int halfBytesPerPixel(const GstStructure* input) {
    const char* chroma = gst_structure_get_string(input, "chroma-format");
    int halves = 3;
    if (chroma && std::strcmp(chroma, "4:0:0") == 0) {
        halves = 2;
    } else if (chroma && std::strcmp(chroma, "4:2:2") == 0) {
        halves = 4;
    } else if (chroma && std::strcmp(chroma, "4:4:4") == 0) {
        halves = 6;
    }
    guint depth = 8;
    gst_structure_get_uint(input, "bit-depth-luma", &depth);
    return depth > 8 ? halves * 2 : halves;
}

std::int64_t roundUp(std::int64_t value, std::int64_t step) {
    return (value + step - 1) / step * step;
}

}  // namespace

std::int64_t framePoolBytes(const GstStructure* input, int threads) {
    int width = 0;
    int height = 0;
    if (!gst_structure_get_int(input, "width", &width) || !gst_structure_get_int(input, "height", &height) ||
        width <= 0 || height <= 0) {
        return 0;
    }
    // Decoders pad each side to whole blocks and beyond, for their motion search.
    constexpr int kPadding = 64;
    const std::int64_t paddedWidth = roundUp(width, kPadding);
    const std::int64_t paddedHeight = roundUp(height, kPadding);
    const char* codec = gst_structure_get_name(input);
    const bool still = isStill(codec);
    const std::int64_t picture = paddedWidth * paddedHeight * halfBytesPerPixel(input) / 2 +
                                 (still ? 0 : paddedWidth / 16 * (paddedHeight / 16) * kMotionBytesPerBlock);
    const int held =
        mostReferenceFrames(codec) + 2 * threads + (still ? kStillPicturesBeside : kMotionPicturesBeside);
    return picture * held;
}

std::optional<int> threadsWithinBudget(const GstStructure* input, int mostThreads, std::int64_t budgetBytes) {
    for (int threads = std::max(1, mostThreads); threads >= 1; --threads) {
        if (framePoolBytes(input, threads) <= budgetBytes) {
            return threads;
        }
    }
    return std::nullopt;
}

int mostDecoderThreads() {
    constexpr int kMostThreads = 8;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                  : int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMostThreads);
}

}  // namespace velmira::gst
