#pragma once

#include <cstdint>
#include <optional>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// What the pictures of one video decoder take at once, in bytes, for the stream its input
// caps describe: each picture as the decoder allocates it (the frame rounded up to whole
// blocks, in the bytes a pixel of its chroma format and bit depth takes, and the motion data
// kept beside it), times the pictures held: the most reference frames its codec allows, two
// a decoding thread, and those waiting for display order or on their way to the screen. 0
// when the caps give no size.
std::int64_t framePoolBytes(const GstStructure* input, int threads);

// The most decoding threads, from one up to mostThreads, with which the pool stays within
// the budget; none when even one thread passes it.
std::optional<int> threadsWithinBudget(const GstStructure* input, int mostThreads, std::int64_t budgetBytes);

// The decoding threads a video decoder may start: one a core the process may run on, eight
// at most. More add memory and latency, not speed, for what the display area shows.
int mostDecoderThreads();

}  // namespace velmira::gst
