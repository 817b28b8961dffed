// Runs one title effect on the real animation core and title bitmap, without a window:
//   effect-frames --effect N --frames K --out DIR [--seed S] [--panel open|closed]
// writes the whole target surface after each tick as DIR/NNNN.ppm (binary PPM), and the
// source surface as DIR/source.ppm.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animation/Driver.h"
#include "animation/Raster.h"
#include "resources/Artwork.h"

namespace {

using namespace velmira;

// Writes a text header, then three bytes a pixel in the order red, green, blue, with rows from top
// to bottom. Bits above the low 24 of a pixel are dropped: 0x40FF20 becomes the bytes 40 FF 20.
bool writePpm(const std::string& path, const Surface& surface) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "effect-frames: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", surface.width(), surface.height());
    std::string row(std::size_t(surface.width()) * 3, '\0');
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            const Pixel p = surface.pixel(x, y);
            row[3 * std::size_t(x)] = char((p >> 16) & 0xFF);
            row[3 * std::size_t(x) + 1] = char((p >> 8) & 0xFF);
            row[3 * std::size_t(x) + 2] = char(p & 0xFF);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    // fclose writes out what is still buffered, so its result counts toward success.
    return std::fclose(file) == 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: effect-frames --effect N --frames K --out DIR [--seed S] [--panel open|closed]\n");
    return 2;
}

// Accepts only text that is a decimal number to its end: "12x" and "" are refused. strtoll reports
// overflow through errno and does not reset it, hence the clearing beforehand. The value is
// overwritten even when the result is false.
bool parseNumber(const char* text, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    long long effect = -1;
    long long frames = -1;
    long long seed = 0;
    std::string out;
    bool panelOpen = true;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        const char* value = argv[++i];
        if (option == "--effect") {
            // Holds the number within the signed 16-bit range before it is cast to Integer below.
            if (!parseNumber(value, effect) || effect < -32768 || effect > 32767) {
                return usage();
            }
        } else if (option == "--frames") {
            if (!parseNumber(value, frames) || frames < 0) {
                return usage();
            }
        } else if (option == "--seed") {
            if (!parseNumber(value, seed)) {
                return usage();
            }
        } else if (option == "--out") {
            out = value;
        } else if (option == "--panel") {
            const std::string state = value;
            if (state != "open" && state != "closed") {
                return usage();
            }
            panelOpen = state == "open";
        } else {
            return usage();
        }
    }
    // -1 marks an effect that was not given, so passing -1 explicitly is refused here too. Zero
    // frames is accepted and writes only the source picture.
    if (effect == -1 || frames < 0 || out.empty()) {
        return usage();
    }
    // An existing folder is reused, and files in it with the same names are overwritten. Missing
    // parent folders are not created.
    if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "effect-frames: cannot create %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }

    const Surface& source = titleBitmap();
    // The same target and state go through each tick, so a file shows the surface as the ticks so
    // far have left it, not a single step on its own.
    Surface target(kDisplayAreaWidth, kDisplayAreaHeight);
    AnimationState state;
    state.effectNo = Integer(effect);
    state.frameNo = 0;
    SeededRandom random{std::uint64_t(seed)};
    FixedPanel panel(panelOpen);

    if (!writePpm(out + "/source.ppm", source)) {
        return 1;
    }
    // Stops early once the effect goes idle, so there may be fewer files than requested. File 0000
    // holds the surface after the first tick, not before it.
    for (long long tickNo = 0; tickNo < frames && state.effectNo != kIdle; ++tickNo) {
        tick(state, source, target, panel, random);
        // Large enough for any tick number: a slash, up to 19 digits, ".ppm" and the terminator
        // take 25 bytes.
        char name[32];
        std::snprintf(name, sizeof name, "/%04lld.ppm", tickNo);
        if (!writePpm(out + name, target)) {
            return 1;
        }
    }
    return 0;
}
