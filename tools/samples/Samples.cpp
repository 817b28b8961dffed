/*
 * Generates a folder of small sound, music, video and picture files from code alone, so no input
 * media is needed. The WAV, MIDI and GIF files are assembled byte by byte in memory and written in
 * one go, the videos are encoded by a GStreamer pipeline, and the other pictures are saved through
 * QImage. The writers share one convention: an empty string means success, and any other text is
 * the reason for the failure. writeSampleFolder creates the folders first, runs the writers, and
 * passes on the first failure.
 */
#include "tools/samples/Samples.h"

#include <gst/gst.h>
#include <sys/stat.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace velmira::samples {

namespace {

// Appends the low size bytes of value, lowest first, as WAV and GIF expect: 22050 (0x5622) in two
// bytes becomes 22 56. The size must not exceed 4.
void putLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
}

// The same with the highest byte first, as MIDI expects: 192 in two bytes becomes 00 C0.
void putBig(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    }
}

std::string writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return "cannot create " + path;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    return (std::fclose(file) == 0 && ok) ? std::string() : "cannot write " + path;
}

}  // namespace

std::string writeChimeWav(const std::string& path, double seconds) {
    constexpr int rate = 22050;
    const int count = int(seconds * rate);
    std::vector<std::uint8_t> bytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The size counts what follows this field: 36 header bytes plus two bytes a sample. Three
    // seconds are 66150 samples, so 132300 data bytes and 132336 here.
    putLittle(bytes, 36 + std::uint32_t(count) * 2, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittle(bytes, 16, 4);
    putLittle(bytes, 1, 2);  // PCM
    putLittle(bytes, 1, 2);  // mono
    putLittle(bytes, rate, 4);
    putLittle(bytes, rate * 2, 4);  // bytes a second
    putLittle(bytes, 2, 2);         // block
    putLittle(bytes, 16, 2);        // bits
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    putLittle(bytes, std::uint32_t(count) * 2, 4);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        // Two bell notes, the second starting a third of the way in.
        double value = std::sin(2 * M_PI * 880 * t) * std::exp(-4 * t);
        // The second note has its own clock starting at 0, so its sine begins at zero and its
        // decay at full strength.
        if (t > seconds / 3) {
            const double u = t - seconds / 3;
            value += std::sin(2 * M_PI * 660 * u) * std::exp(-4 * u);
        }
        // Each note stays within 1, so the sum stays below 2 and the sample below 24000, inside
        // the 16-bit range. The double cast keeps the bit pattern of negative samples.
        putLittle(bytes, std::uint16_t(std::int16_t(value * 12000)), 2);
    }
    return writeBytes(path, bytes);
}

std::string writeMidi(const std::string& path) {
    std::vector<std::uint8_t> track;
    // The delta is stored as a single byte, which MIDI reads as a complete time only below 0x80;
    // the 0 and 0x60 used here fit.
    auto event = [&track](std::uint8_t delta, std::initializer_list<std::uint8_t> data) {
        track.push_back(delta);
        track.insert(track.end(), data);
    };
    event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 120 beats a minute
    event(0, {0xC0, 0x0B});                          // vibraphone
    const std::uint8_t notes[] = {72, 76, 79, 84, 79, 76, 72, 67};
    for (std::uint8_t note : notes) {
        event(0, {0x90, note, 0x60});
        event(0x60, {0x80, note, 0x40});  // a quaver at 192 ticks a beat
    }
    event(0, {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> bytes{'M', 'T', 'h', 'd'};
    putBig(bytes, 6, 4);
    putBig(bytes, 0, 2);  // format 0
    putBig(bytes, 1, 2);  // one track
    putBig(bytes, 192, 2);
    bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
    // The track length comes before its data, which is why the events are collected in a buffer of
    // their own first.
    putBig(bytes, std::uint32_t(track.size()), 4);
    bytes.insert(bytes.end(), track.begin(), track.end());
    return writeBytes(path, bytes);
}

std::string writeVideo(const std::string& path, VideoContainer container, int width, int height, int frames) {
    GError* error = nullptr;
    // Can be called again for each video, since GStreamer does nothing when it is already
    // initialised. Unlike gst_init it reports a failure instead of ending the program.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        std::string reason = error ? error->message : "gst_init";
        g_clear_error(&error);
        return reason;
    }
    const char* encoder = "";
    // Together with the frame count this sets the length: 75 frames at 15 a second last 5 seconds,
    // 50 at 25 last 2.
    int rate = 15;
    switch (container) {
        case VideoContainer::Avi:
            encoder = "jpegenc ! avimux";
            break;
        case VideoContainer::Mpeg:
            encoder = "mpeg2enc ! mplex";
            rate = 25;  // the MPEG encoder takes only standard rates
            break;
        case VideoContainer::QuickTime:
            encoder = "jpegenc ! qtmux";
            break;
        case VideoContainer::Asf:
            encoder = "avenc_wmv2 ! asfmux";
            break;
    }
    // The path goes between quotes in the pipeline text, so quotes and backslashes in it must be
    // escaped.
    gchar* location = g_strescape(path.c_str(), nullptr);
    gchar* description = g_strdup_printf(
        "videotestsrc num-buffers=%d pattern=ball ! "
        "video/x-raw,format=I420,width=%d,height=%d,framerate=%d/1 ! "
        "%s ! filesink location=\"%s\"",
        frames, width, height, rate, encoder, location);
    g_free(location);
    GstElement* pipeline = gst_parse_launch(description, &error);
    g_free(description);
    if (!pipeline) {
        std::string reason = error ? error->message : "gst_parse_launch";
        g_clear_error(&error);
        return reason;
    }
    // gst_parse_launch can return a pipeline and still set an error for a recoverable problem, so
    // the error is freed on this path too.
    g_clear_error(&error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // End of stream reaches the bus only after the file sink has received everything, so waiting
    // for it lets the muxer finish the file. The wait is limited to 60 seconds and then yields
    // null.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    std::string reason;
    if (!message) {
        reason = "timed out encoding " + path;
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        // The text is copied into the string here, before the error that owns it is freed.
        reason = failure ? failure->message : "encoding failed";
        g_clear_error(&failure);
    }
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // GStreamer requires an element to be in the NULL state before its last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return reason;
}

namespace {

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red grows to the right and green downwards, each reaching 255 at the last pixel,
            // with blue in squares of 16 pixels. std::max avoids a division by zero when a side is
            // one pixel long.
            line[x] = qRgb((x * 255) / std::max(width - 1, 1), (y * 255) / std::max(height - 1, 1),
                           ((x / 16 + y / 16) % 2) ? 200 : 40);
        }
    }
    return image;
}

}  // namespace

std::string writePicture(const std::string& path, int width, int height) {
    const QImage image = pattern(width, height);
    // QImage picks the format from the suffix of the path.
    return image.save(QString::fromStdString(path)) ? std::string() : "cannot write " + path;
}

std::string writeGif(const std::string& path, int width, int height) {
    std::vector<std::uint8_t> bytes{'G', 'I', 'F', '8', '9', 'a'};
    putLittle(bytes, std::uint32_t(width), 2);
    putLittle(bytes, std::uint32_t(height), 2);
    bytes.insert(bytes.end(), {0xF7, 0, 0});  // global table of 256 colours
    // The index is split into bits as rrrgggbb, and the pixel loop below must pack it the same
    // way. Index 227 has red 7, green 0 and blue 3, so its colour is (255, 0, 255).
    for (int i = 0; i < 256; ++i) {
        // 8 levels of red, 8 of green, 4 of blue.
        bytes.insert(bytes.end(), {std::uint8_t((i >> 5) * 255 / 7), std::uint8_t(((i >> 2) & 7) * 255 / 7),
                                   std::uint8_t((i & 3) * 255 / 3)});
    }
    bytes.push_back(0x2C);
    putLittle(bytes, 0, 2);
    putLittle(bytes, 0, 2);
    putLittle(bytes, std::uint32_t(width), 2);
    putLittle(bytes, std::uint32_t(height), 2);
    bytes.push_back(0);
    // With 8 here, codes 0 to 255 stand for colours, 256 is clear and 257 is end, and codes start
    // out nine bits wide.
    bytes.push_back(8);  // minimum code size
    // Nine-bit codes only: a clear code before every 254 literal pixels keeps the table from
    // growing past 9 bits.
    std::vector<std::uint8_t> data;
    std::uint32_t bitBuffer = 0;
    int bitCount = 0;
    // Packs codes from the lowest bit up. At most 7 bits are left over between calls, so the
    // buffer holds no more than 16. The opening clear code emits the byte 00 and leaves a single 1
    // bit for the next code.
    auto putCode = [&](std::uint32_t code) {
        bitBuffer |= code << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data.push_back(std::uint8_t(bitBuffer));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = 0;
    putCode(256);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A decoder adds one table entry for each literal after the first, so 254 literals add
            // 253, numbered 258 to 510. That is just short of where the code width would grow.
            if (sinceClear == 254) {
                putCode(256);
                sinceClear = 0;
            }
            const int red = (x * 7) / std::max(width - 1, 1);
            const int green = (y * 7) / std::max(height - 1, 1);
            const int blue = ((x / 8 + y / 8) % 2) ? 3 : 0;
            putCode(std::uint32_t((red << 5) | (green << 2) | blue));
            ++sinceClear;
        }
    }
    putCode(257);
    // The last code rarely ends on a byte boundary, so the remaining bits go out as one byte
    // padded with zeros.
    if (bitCount > 0) {
        data.push_back(std::uint8_t(bitBuffer));
    }
    // GIF data comes in blocks led by a length byte, so at most 255 bytes each: 600 bytes become
    // blocks of 255, 255 and 90. The zero byte after the loop ends the sequence.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t block = std::min<std::size_t>(255, data.size() - i);
        bytes.push_back(std::uint8_t(block));
        bytes.insert(bytes.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + block));
    }
    bytes.push_back(0);
    bytes.push_back(0x3B);
    return writeBytes(path, bytes);
}

std::string writeSampleFolder(const std::string& dir) {
    // An existing folder is fine, so the result is not examined; a folder that is really missing
    // shows up as a failure of the files in it.
    mkdir(dir.c_str(), 0755);
    const std::string media = dir + "/media";
    const std::string pictures = dir + "/pictures";
    mkdir(media.c_str(), 0755);
    mkdir(pictures.c_str(), 0755);
    // The writers run in the order listed, and all of them run even if an earlier one fails, so
    // the remaining samples are still attempted.
    const std::string results[] = {
        writeChimeWav(dir + "/kiken.wav"),
        writeChimeWav(media + "/chime.wav", 3.0),
        writeMidi(media + "/tune.mid"),
        writeVideo(media + "/clip.avi", VideoContainer::Avi, 320, 240, 75),
        writeVideo(media + "/clip.mpg", VideoContainer::Mpeg, 352, 288, 50),
        writeVideo(media + "/clip.mov", VideoContainer::QuickTime),
        writeVideo(media + "/clip.asf", VideoContainer::Asf),
        writePicture(pictures + "/pattern.jpg", 800, 600),
        writePicture(pictures + "/pattern.bmp", 320, 240),
        writeGif(pictures + "/pattern.gif", 200, 150),
    };
    for (const std::string& result : results) {
        if (!result.empty()) {
            return result;
        }
    }
    return {};
}

}  // namespace velmira::samples
