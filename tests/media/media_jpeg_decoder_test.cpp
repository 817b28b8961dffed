// The player's JPEG decoder: frames come out no larger than they show, in the display's
// pixel format, looking as the stock decoder's do; a bare byte stream is cut into its frames.

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/gst/FrameScale.h"
#include "media/gst/GstHandles.h"
#include "media/gst/JpegFrames.h"
#include "media/gst/Runtime.h"
#include "media/gst/ScaledJpegDecoder.h"
#include "tests/support/Files.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<guint8> bgrx;  // rows packed, 4 bytes a pixel
    int parN = 1;
    int parD = 1;
};

// Runs a pipeline ending in an appsink named out to its end and keeps what it made; the
// element named decoder, if any, is told the bounds first, and an appsrc named in is given
// the buffer fed, then the end of the stream.
std::vector<Frame> run(const std::string& description, const QSize& bounds = {},
                       const std::string& fed = {}) {
    GError* error = nullptr;
    gst::Element pipeline = gst::adopt(gst_parse_launch(description.c_str(), &error));
    gst::Error owned(error);
    EXPECT_TRUE(pipeline && !owned) << description << ": " << (owned ? owned->message : "");
    std::vector<Frame> frames;
    if (!pipeline) {
        return frames;
    }
    if (GstElement* decoder = gst_bin_get_by_name(GST_BIN(pipeline.get()), "decoder")) {
        gst::setShownBounds(decoder, bounds);
        gst_object_unref(decoder);
    }
    gst::Element sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    if (GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline.get()), "in")) {
        GstBuffer* buffer = gst_buffer_new_memdup(fed.data(), fed.size());
        GST_BUFFER_PTS(buffer) = 0;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 25;
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
        gst_app_src_end_of_stream(GST_APP_SRC(source));
        gst_object_unref(source);
    }
    while (!gst_app_sink_is_eos(GST_APP_SINK(sink.get()))) {
        gst::Sample sample(gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 10 * GST_SECOND));
        if (!sample) {
            break;
        }
        GstVideoInfo info;
        GstVideoFrame mapped;
        if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())) ||
            GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx ||
            !gst_video_frame_map(&mapped, &info, gst_sample_get_buffer(sample.get()), GST_MAP_READ)) {
            ADD_FAILURE() << "not a BGRx frame: " << description;
            break;
        }
        Frame frame{GST_VIDEO_INFO_WIDTH(&info),
                    GST_VIDEO_INFO_HEIGHT(&info),
                    {},
                    GST_VIDEO_INFO_PAR_N(&info),
                    GST_VIDEO_INFO_PAR_D(&info)};
        const auto* pixels = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
        for (int row = 0; row < frame.height; ++row) {
            const guint8* line = pixels + std::ptrdiff_t(row) * GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
            frame.bgrx.insert(frame.bgrx.end(), line, line + std::ptrdiff_t(frame.width) * 4);
        }
        gst_video_frame_unmap(&mapped);
        frames.push_back(std::move(frame));
    }
    gst::Bus bus(gst_element_get_bus(pipeline.get()));
    gst::Message failure(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    if (failure) {
        GError* raised = nullptr;
        gchar* detail = nullptr;
        gst_message_parse_error(failure.get(), &raised, &detail);
        ADD_FAILURE() << description << ": " << raised->message << " (" << (detail ? detail : "") << ")";
        g_error_free(raised);
        g_free(detail);
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return frames;
}

// The JPEG the stock encoder makes of one test picture.
std::string encodedPicture(const char* pattern, int width, int height) {
    GError* error = nullptr;
    const std::string description = std::string("videotestsrc num-buffers=1 pattern=") + pattern +
                                    " ! video/x-raw,format=I420,width=" + std::to_string(width) +
                                    ",height=" + std::to_string(height) +
                                    " ! jpegenc quality=95 ! appsink name=out sync=false";
    gst::Element pipeline = gst::adopt(gst_parse_launch(description.c_str(), &error));
    gst::Error owned(error);
    if (!pipeline) {
        return {};
    }
    gst::Element sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    gst::Sample sample(gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 10 * GST_SECOND));
    std::string bytes;
    GstMapInfo map;
    if (sample && gst_buffer_map(gst_sample_get_buffer(sample.get()), &map, GST_MAP_READ)) {
        bytes.assign(reinterpret_cast<const char*>(map.data), map.size);
        gst_buffer_unmap(gst_sample_get_buffer(sample.get()), &map);
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return bytes;
}

double meanDifference(const Frame& a, const Frame& b) {
    if (a.bgrx.size() != b.bgrx.size() || a.bgrx.empty()) {
        return 255;
    }
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.bgrx.size(); ++i) {
        if (i % 4 != 3) {
            sum += std::abs(int(a.bgrx[i]) - int(b.bgrx[i]));
            ++count;
        }
    }
    return sum / double(count);
}

double meanLevel(const Frame& frame) {
    double sum = 0;
    for (std::size_t i = 0; i < frame.bgrx.size(); ++i) {
        if (i % 4 != 3) {
            sum += frame.bgrx[i];
        }
    }
    return frame.bgrx.empty() ? 0 : sum / (double(frame.bgrx.size()) * 3 / 4);
}

class JpegDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        QString reason;
        ASSERT_TRUE(gst::initialise(&reason)) << reason.toStdString();
    }
};

TEST_F(JpegDecoder, DecodesAtTheShownSizeAndLooksAsTheStockDecoderScaled) {
    const std::string frames =
        "videotestsrc num-buffers=2 pattern=smpte ! "
        "video/x-raw,format=I420,width=640,height=480,framerate=30/1 ! jpegenc quality=95 ! ";
    // The display area's 317 x 261: the 640 x 480 frames show at 317 x 238 and are decoded at
    // half their size.
    const std::vector<Frame> ours = run(
        frames + gst::kScaledJpegDecoder + " name=decoder ! appsink name=out sync=false", QSize(317, 261));
    const std::vector<Frame> stock =
        run(frames +
            "jpegdec ! videoconvert ! videoscale ! video/x-raw,format=BGRx,width=320,height=240 ! "
            "appsink name=out sync=false");
    ASSERT_EQ(ours.size(), 2u);
    ASSERT_EQ(stock.size(), 2u);
    EXPECT_EQ(ours[0].width, 320);
    EXPECT_EQ(ours[0].height, 240);
    // The colour bars in the same colours at the same places: only the edges differ, by the
    // way each reduces.
    EXPECT_LT(meanDifference(ours[0], stock[0]), 4.0);

    // Without bounds the frame keeps its size.
    const std::vector<Frame> whole =
        run(frames + gst::kScaledJpegDecoder + " name=decoder ! appsink name=out sync=false");
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].width, 640);
    EXPECT_EQ(whole[0].height, 480);
}

TEST_F(JpegDecoder, ABareByteStreamIsCutIntoItsFrames) {
    const std::string white = encodedPicture("white", 64, 48);
    const std::string black = encodedPicture("black", 64, 48);
    ASSERT_GT(white.size(), 4u);
    ASSERT_GT(black.size(), 4u);
    // An application segment after the start marker holds the bytes of a start and an end
    // marker, as an embedded thumbnail's do: the cut steps over the whole segment.
    const std::string segment =
        std::string("\xFF\xE1\x00\x0C", 4) + std::string("Exif\0\0\xFF\xD8\xFF\xD9", 10);
    const std::string stream = white.substr(0, 2) + segment + white.substr(2) + "junk between frames" + black;
    TempFolder folder;
    const std::string path = folder.file("frames.mjpeg");
    writeFile(path, stream);
    // Read a few bytes at a time, so frames and markers are split across buffers.
    const std::vector<Frame> frames =
        run("filesrc location=" + path + " blocksize=37 ! typefind ! " + gst::kScaledJpegDecoder +
            " name=decoder ! appsink name=out sync=false");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].width, 64);
    EXPECT_EQ(frames[0].height, 48);
    EXPECT_GT(meanLevel(frames[0]), 200);
    EXPECT_LT(meanLevel(frames[1]), 40);
}

// A frame of two fields, each a JPEG half the frame's height, shows its first field in the
// frame's shape: its pixels twice as tall.
TEST_F(JpegDecoder, AFrameOfTwoFieldsShowsItsFirstFieldInTheFramesShape) {
    const std::string top = encodedPicture("white", 64, 24);
    const std::string bottom = encodedPicture("black", 64, 24);
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    const std::vector<Frame> frames =
        run(std::string("appsrc name=in format=time "
                        "caps=image/jpeg,width=64,height=48,framerate=25/1 ! ") +
                gst::kScaledJpegDecoder + " name=decoder ! appsink name=out sync=false",
            {}, top + bottom);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].width, 64);
    EXPECT_EQ(frames[0].height, 24);
    EXPECT_EQ(frames[0].parN, 1);
    EXPECT_EQ(frames[0].parD, 2);
    EXPECT_GT(meanLevel(frames[0]), 200);
    // Shown in the display area it has the frame's 4:3.
    EXPECT_EQ(gst::shownFrameSize(QSize(64, 24), frames[0].parN, frames[0].parD, QSize(317, 261)),
              QSize(317, 238));
}

// Where a frame of a bare stream ends, all at once and two bytes at a time.
TEST(JpegFrames, AFrameEndsAtItsEndMarkerPastSegmentsAndCodedBytes) {
    struct Case {
        const char* what;
        std::vector<int> bytes;
        std::size_t end;
    };
    const Case cases[] = {
        {"start and end", {0xFF, 0xD8, 0xFF, 0xD9, 0x00}, 4},
        {"a segment holding marker-like bytes",
         {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD9},
         12},
        {"a scan with a stuffed byte and a restart marker",
         {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xD9},
         15},
        {"fill bytes before a marker", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xD9}, 6},
        {"a new frame before this one ended",
         {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x11, 0x22, 0xFF, 0xD8},
         8},
        {"no end yet", {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00}, 0},
        {"no end inside a segment's length", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0xFF, 0xD9}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<guint8> bytes(c.bytes.begin(), c.bytes.end());
        gst::JpegFrameCut whole;
        EXPECT_EQ(gst::jpegFrameEnd(bytes.data(), bytes.size(), whole), c.end) << c.what;
        gst::JpegFrameCut pieces;
        std::size_t found = 0;
        for (std::size_t given = 2; found == 0 && given < bytes.size() + 2; given += 2) {
            found = gst::jpegFrameEnd(bytes.data(), std::min(given, bytes.size()), pieces);
        }
        EXPECT_EQ(found, c.end) << c.what << ", two bytes at a time";
    }
    const std::vector<guint8> junk{0x00, 0xFF, 0x12, 0xFF, 0xD8, 0x01};
    EXPECT_EQ(gst::jpegFrameStart(junk.data(), junk.size()), 3u);
    EXPECT_EQ(gst::jpegFrameStart(junk.data(), 4), 3u);  // the last byte may begin one
}

}  // namespace
}  // namespace velmira::test
