// The engine's video budget and stream choice: a decoder's threads are cut down until its
// frames fit the frame pool's budget, and of several streams only the first video and the
// first audio stream are decoded.

#include <fcntl.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "media/gst/FramePool.h"
#include "media/gst/GstHandles.h"
#include "media/gst/Runtime.h"
#include "media/gst/SourceGuard.h"
#include "tests/media/gst_encode.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

TEST(FramePool, ThreadsAreCutDownUntilTheFramesFitAndNoneIsAFilmRefused) {
    ASSERT_TRUE(gst::initialise(nullptr));
    // A picture is its frame, each side rounded up to 64, in 1.5 bytes a pixel (4:2:0, 8
    // bits), 2 (4:2:2) or 3 (4:4:4), twice that past 8 bits, and for codecs with motion 144
    // bytes a 16 x 16 block beside it. Pictures held: the codec's most references (16 for
    // H.264 and H.265, 3 for MPEG-2, none for JPEG) + 2 a thread + 12 (3 for JPEG). The
    // budget is 1000 MiB, 1,048,576,000 bytes.
    const struct {
        const char* caps;
        int most;
        int threads;  // 0: refused
    } table[] = {
        // 138,412,032 bytes a picture: 30 with one thread are 4.2 GB.
        {"video/x-h264, width=8192, height=8192, chroma-format=4:2:0, bit-depth-luma=(uint)8", 8, 0},
        // 34,603,008 bytes: one thread holds 30 (1,038,090,240), two 32 (1,107,296,256).
        {"video/x-h264, width=4096, height=4096, chroma-format=4:2:0, bit-depth-luma=(uint)8", 8, 1},
        // MPEG-2's few references: 15 + 2 a thread, 29 with 7 threads (1,003,487,232).
        {"video/mpeg, mpegversion=2, width=4096, height=4096", 8, 7},
        // 4,308,480 bytes (1920 x 1088): 44 pictures with 8 threads.
        {"video/x-h264, width=1920, height=1080, chroma-format=4:2:0, bit-depth-luma=(uint)8", 8, 8},
        {"video/x-h264, width=1920, height=1080, chroma-format=4:2:0, bit-depth-luma=(uint)8", 2, 2},
        // 29,767,680 bytes (3840 x 2176 in 4:2:0, 10 bits): 35.2 pictures fit, 34 with 3 threads.
        {"video/x-h265, width=3840, height=2160, chroma-format=4:2:0, bit-depth-luma=(uint)10", 8, 3},
        // 58,490,880 bytes in 4:4:4, 10 bits: 17.9 fit, 30 are needed.
        {"video/x-h264, width=4096, height=2160, chroma-format=4:4:4, bit-depth-luma=(uint)10", 8, 0},
        // 100,663,296 bytes a still: 2 a thread + 3, 9 with 3 threads.
        {"image/jpeg, width=8192, height=8192", 8, 3},
        // No size, no bound.
        {"video/x-h264", 8, 8},
    };
    for (const auto& row : table) {
        gst::Caps caps(gst_caps_from_string(row.caps));
        ASSERT_TRUE(caps) << row.caps;
        const std::optional<int> threads = gst::threadsWithinBudget(
            gst_caps_get_structure(caps.get(), 0), row.most, std::int64_t(1000) * 1024 * 1024);
        EXPECT_EQ(threads.value_or(0), row.threads) << row.caps;
    }
}

// Counts the decoders of each kind a pipeline holds.
struct Decoders {
    int video = 0;
    int audio = 0;
};
Decoders decodersIn(GstElement* pipeline) {
    Decoders found;
    gst::Iterator elements(gst_bin_iterate_recurse(GST_BIN(pipeline)));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements.get(), &item) == GST_ITERATOR_OK) {
        GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        const char* klass =
            factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : "";
        if (klass && std::strstr(klass, "Decoder") &&
            (std::strstr(klass, "Video") || std::strstr(klass, "Image"))) {
            ++found.video;
        } else if (klass && std::strstr(klass, "Decoder") && std::strstr(klass, "Audio")) {
            ++found.audio;
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return found;
}

// Four video tracks and two sound tracks, in a Matroska file named .avi: one of each is
// decoded, and the film plays to its end.
TEST(StreamChoice, OnlyTheFirstVideoAndTheFirstAudioStreamAreDecoded) {
    TempFolder folder;
    ASSERT_TRUE(gst::initialise(nullptr));
    const std::string path = folder.file("tracks.avi");
    std::string description = "matroskamux name=mux ! filesink location=" + path;
    for (int track = 0; track < 4; ++track) {
        description +=
            " videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48,framerate=10/1 ! "
            "jpegenc ! mux.video_" +
            std::to_string(track);
    }
    for (int track = 0; track < 2; ++track) {
        description +=
            " audiotestsrc num-buffers=10 ! audio/x-raw,rate=8000,channels=1 ! vorbisenc ! mux.audio_" +
            std::to_string(track);
    }
    ASSERT_EQ(encode(description), "");

    gst::Element playbin = gst::adopt(gst_element_factory_make("playbin", nullptr));
    // Read as the engine reads it: through the descriptor the guard allows.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    gst::GMemory<gchar> uri(gst_filename_to_uri(gst::descriptorPath(descriptor).c_str(), nullptr));
    g_object_set(playbin.get(), "uri", uri.get(), "video-sink", gst_element_factory_make("fakesink", nullptr),
                 "audio-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
    gst::SourceGuard guard(playbin.get(), descriptor);
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    GstState state = GST_STATE_NULL;
    EXPECT_EQ(gst_element_get_state(playbin.get(), &state, nullptr, 20 * GST_SECOND),
              GST_STATE_CHANGE_SUCCESS);
    const Decoders decoders = decodersIn(playbin.get());
    EXPECT_EQ(decoders.video, 1);
    EXPECT_EQ(decoders.audio, 1);
    gst_element_set_state(playbin.get(), GST_STATE_PLAYING);
    gst::Bus bus(gst_element_get_bus(playbin.get()));
    gst::Message end(gst_bus_timed_pop_filtered(bus.get(), 20 * GST_SECOND,
                                                GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    ASSERT_TRUE(end);
    EXPECT_EQ(GST_MESSAGE_TYPE(end.get()), GST_MESSAGE_EOS);
    EXPECT_FALSE(guard.refusal().has_value());
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    ::close(descriptor);
}

}  // namespace
}  // namespace velmira::test
