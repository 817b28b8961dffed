/*
 * Builds a complete AVI file in memory and writes it out in one step. AviBytes appends to a single
 * string, and its open and close calls nest like brackets: open leaves a zero size and remembers
 * its place, close fills it in, so the bytes are only valid once the outermost chunk is closed.
 * writeAvi lays down the headers, then the frames with their share of audio after each, noting
 * every chunk's offset, and finally turns those notes into the index.
 */
#pragma once

// A small AVI writer for the tests: a video stream under any four-character codec tag (its
// frames are filler bytes, so a tag no decoder knows makes a stream nothing can decode),
// and optionally a 16-bit PCM audio stream beside it that plays.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace velmira::test {

class AviBytes {
public:
    void u16(std::uint32_t value) {
        bytes.push_back(char(value & 0xFF));
        bytes.push_back(char((value >> 8) & 0xFF));
    }
    // Low half first, which makes the whole number little-endian: 8000 (0x1F40) becomes 40 1F 00
    // 00.
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    // Takes exactly four bytes and no terminator, so short names carry a space, as in "AVI ".
    void tag(const char* four) { bytes.append(four, 4); }
    // Starts a chunk (or a list, with its kind); end() writes its size.
    void open(const char* id, const char* kind = nullptr) {
        tag(id);
        starts.push_back(bytes.size());
        u32(0);
        if (kind) {
            tag(kind);
        }
    }
    void close() {
        const std::size_t start = starts.back();
        starts.pop_back();
        // The size leaves out the chunk's id and the size field itself: the 14 numbers of avih
        // give 56.
        const std::uint32_t size = std::uint32_t(bytes.size() - start - 4);
        for (int i = 0; i < 4; ++i) {
            bytes[start + i] = char((size >> (8 * i)) & 0xFF);
        }
        // Chunks start on even offsets. The padding byte comes after the size is set, so it counts
        // in the enclosing list but not in this chunk.
        if (size % 2) {
            bytes.push_back('\0');
        }
    }
    std::string bytes;
    std::vector<std::size_t> starts;
};

struct AviStreams {
    const char* videoTag = "ZZZZ";
    bool pcmAudio = false;
    int seconds = 1;
};

// Writes the file; an empty string when it was written, otherwise why not.
inline std::string writeAvi(const std::string& path, const AviStreams& streams) {
    constexpr int kWidth = 64, kHeight = 48, kFramesPerSecond = 10, kRate = 8000;
    const int frames = streams.seconds * kFramesPerSecond;
    const int samplesPerFrame = kRate / kFramesPerSecond;
    const std::string frameBytes(kWidth * kHeight / 4, '\x5A');
    AviBytes avi;
    avi.open("RIFF", "AVI ");
    avi.open("LIST", "hdrl");
    avi.open("avih");
    // The stream count, 2 or 1, must match the number of strl lists that follow.
    for (std::uint32_t value : {1000000u / kFramesPerSecond, 100000u, 0u, 0x10u, std::uint32_t(frames), 0u,
                                streams.pcmAudio ? 2u : 1u, 65536u, std::uint32_t(kWidth),
                                std::uint32_t(kHeight), 0u, 0u, 0u, 0u}) {
        avi.u32(value);
    }
    avi.close();
    avi.open("LIST", "strl");
    avi.open("strh");
    avi.tag("vids");
    avi.tag(streams.videoTag);
    for (std::uint32_t value : {0u, 0u, 0u, 1u, std::uint32_t(kFramesPerSecond), 0u, std::uint32_t(frames),
                                std::uint32_t(frameBytes.size()), 0xFFFFFFFFu, 0u}) {
        avi.u32(value);
    }
    avi.u16(0), avi.u16(0), avi.u16(kWidth), avi.u16(kHeight);
    avi.close();
    avi.open("strf");
    avi.u32(40), avi.u32(kWidth), avi.u32(kHeight), avi.u16(1), avi.u16(24);
    avi.tag(streams.videoTag);
    avi.u32(std::uint32_t(frameBytes.size())), avi.u32(0), avi.u32(0), avi.u32(0), avi.u32(0);
    avi.close();
    avi.close();
    if (streams.pcmAudio) {
        avi.open("LIST", "strl");
        avi.open("strh");
        avi.tag("auds");
        avi.u32(0);
        // Rate over scale is 16000 / 2, that is 8000 samples a second of two bytes each.
        for (std::uint32_t value :
             {0u, 0u, 0u, 2u, std::uint32_t(kRate * 2), 0u, std::uint32_t(kRate * streams.seconds),
              std::uint32_t(samplesPerFrame * 2), 0xFFFFFFFFu, 2u}) {
            avi.u32(value);
        }
        avi.u16(0), avi.u16(0), avi.u16(0), avi.u16(0);
        avi.close();
        avi.open("strf");
        avi.u16(1), avi.u16(1), avi.u32(kRate), avi.u32(kRate * 2), avi.u16(2), avi.u16(16), avi.u16(0);
        avi.close();
        avi.close();
    }
    avi.close();  // hdrl

    struct Entry {
        const char* id;
        std::uint32_t offset, size;
    };
    std::vector<Entry> index;
    avi.open("LIST", "movi");
    // The first frame's offset is therefore 4, and the next chunk's 4 + 8 + 768 = 780.
    const std::size_t movi = avi.bytes.size() - 4;  // offsets count from the list's kind
    for (int frame = 0; frame < frames; ++frame) {
        index.push_back({"00dc", std::uint32_t(avi.bytes.size() - movi), std::uint32_t(frameBytes.size())});
        avi.open("00dc");
        avi.bytes += frameBytes;
        avi.close();
        if (streams.pcmAudio) {
            index.push_back(
                {"01wb", std::uint32_t(avi.bytes.size() - movi), std::uint32_t(samplesPerFrame * 2)});
            avi.open("01wb");
            for (int i = 0; i < samplesPerFrame; ++i) {
                // Time runs on across chunks, so the tone has no break: frame 1 starts at 800 /
                // 8000 = 0.1 s.
                const double t = double(frame * samplesPerFrame + i) / kRate;
                // Goes through the signed type first, since converting a negative double straight
                // to an unsigned one is undefined.
                avi.u16(std::uint16_t(std::int16_t(8000 * std::sin(2 * 3.14159265358979 * 440 * t))));
            }
            avi.close();
        }
    }
    avi.close();
    avi.open("idx1");
    for (const Entry& entry : index) {
        avi.tag(entry.id);
        avi.u32(0x10), avi.u32(entry.offset), avi.u32(entry.size);
    }
    avi.close();
    avi.close();  // RIFF

    return writeFile(path, avi.bytes) ? std::string() : "cannot write " + path;
}

}  // namespace velmira::test
