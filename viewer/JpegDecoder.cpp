#include "viewer/JpegDecoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <thread>
#include <vector>

#include "viewer/ExifOrientation.h"
#include "viewer/JpegScans.h"

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace velmira {

namespace {

constexpr std::size_t kReadChunk = std::size_t(256) * 1024;
// A normal progressive file has about ten scans; thousands of tiny ones only make the
// decode take minutes.
constexpr int kMaximumScans = 500;
// Every scan visits each block of the components it names, even when it has nothing to say
// about them. Ten full scans of the largest progressive picture the memory budget lets in
// stay below this; a few hundred empty scans of a large picture do not.
constexpr std::int64_t kMaximumScanBlocks = std::int64_t(48) * 1024 * 1024;
constexpr int kCmykStripRows = 16;

struct DecodeState {
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf escape{};
    int descriptor = -1;
    std::int64_t position = 0;  // where the next read starts; bands read the file side by side
    std::vector<JOCTET> buffer;
    bool endOfFile = false;
    bool readError = false;
    bool corruptData = false;
    LoadFailure failure = LoadFailure::None;
    QImage recycled;
    std::vector<JSAMPROW> rows;
    std::vector<JSAMPLE> cmykStrip;
    std::vector<JSAMPROW> cmykRows;
    int lastScan = 0;
    std::int64_t scanBlocks = 0;
    JpegBands bands = JpegBands::Automatic;
    JpegResult result;
};

DecodeState& stateOf(j_common_ptr info) {
    return *static_cast<DecodeState*>(info->client_data);
}

[[noreturn]] void leave(j_common_ptr info, LoadFailure failure) {
    DecodeState& state = stateOf(info);
    if (state.failure == LoadFailure::None) {
        state.failure = failure;
    }
    std::longjmp(state.escape, 1);
}

void onError(j_common_ptr info) {
    DecodeState& state = stateOf(info);
    if (state.readError) {
        leave(info, LoadFailure::ReadError);
    }
    if (state.endOfFile) {
        leave(info, LoadFailure::Truncated);
    }
    switch (info->err->msg_code) {
        case JERR_NO_SOI:
        case JERR_NO_IMAGE:
            leave(info, LoadFailure::NotAPicture);
        case JERR_IMAGE_TOO_BIG:
        case JERR_WIDTH_OVERFLOW: {
            // Beyond what the library decodes at all (65500 pixels a side): the size is read.
            const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
            state.result.size = QSize(int(decompress->image_width), int(decompress->image_height));
            leave(info, LoadFailure::TooLarge);
        }
        case JERR_OUT_OF_MEMORY:
        case JERR_NO_BACKING_STORE:
        case JERR_TFILE_CREATE:
            leave(info, LoadFailure::TooLarge);
        default:
            leave(info, LoadFailure::Damaged);
    }
}

void onMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    switch (info->err->msg_code) {
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION:
            stateOf(info).corruptData = true;
            break;
        default:
            break;  // harmless oddities, such as stray bytes before a marker
    }
}

// Counts the work of the scans as the decoder meets them, for files whose scans the count
// beforehand did not see as the decoder does.
void onProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    DecodeState& state = stateOf(info);
    if (decompress->input_scan_number == state.lastScan) {
        return;
    }
    state.lastScan = decompress->input_scan_number;
    for (int i = 0; i < decompress->comps_in_scan; ++i) {
        const jpeg_component_info* component = decompress->cur_comp_info[i];
        state.scanBlocks += std::int64_t(component->width_in_blocks) * component->height_in_blocks;
    }
    if (decompress->input_scan_number > kMaximumScans || state.scanBlocks > kMaximumScanBlocks) {
        leave(info, LoadFailure::TooComplex);
    }
}

// True when the scans ask for more work than any real picture needs.
bool tooComplex(int descriptor, j_decompress_ptr info) {
    if (!jpeg_has_multiple_scans(info)) {
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return false;  // the decoder's own count still holds
    }
    std::vector<JpegComponent> components;
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& component = info->comp_info[i];
        components.push_back(
            {component.component_id, std::int64_t(component.width_in_blocks) * component.height_in_blocks});
    }
    const JpegScanWork work =
        countJpegScans(descriptor, status.st_size, components, kMaximumScans, kMaximumScanBlocks);
    return work.scans > kMaximumScans || work.blocks > kMaximumScanBlocks;
}

// Four inks to red, green and blue. Adobe's files store each ink inverted (255 is none);
// others store the ink itself.
enum class Inks { Inverted, Plain };

inline unsigned timesOver255(unsigned a, unsigned b) {
    const unsigned product = a * b + 128;
    return (product + (product >> 8)) >> 8;
}

void cmykToRgb(const JSAMPLE* cmyk, uchar* rgb, JDIMENSION width, Inks inks) {
    const unsigned flip = inks == Inks::Plain ? 0xFF : 0;
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = cmyk[3] ^ flip;
        rgb[0] = uchar(timesOver255(cmyk[0] ^ flip, k));
        rgb[1] = uchar(timesOver255(cmyk[1] ^ flip, k));
        rgb[2] = uchar(timesOver255(cmyk[2] ^ flip, k));
    }
}

// Decodes a few rows at a time as inks into a strip, then each row into the picture.
void readCmykRows(DecodeState* state, j_decompress_ptr info, QImage& picture) {
    const JDIMENSION width = info->output_width;
    state->cmykStrip.resize(std::size_t(width) * 4 * kCmykStripRows);
    state->cmykRows.resize(kCmykStripRows);
    for (int i = 0; i < kCmykStripRows; ++i) {
        state->cmykRows[std::size_t(i)] = state->cmykStrip.data() + std::size_t(width) * 4 * std::size_t(i);
    }
    const Inks inks = info->saw_Adobe_marker ? Inks::Inverted : Inks::Plain;
    while (info->output_scanline < info->output_height && !state->endOfFile) {
        const JDIMENSION first = info->output_scanline;
        const JDIMENSION got = jpeg_read_scanlines(info, state->cmykRows.data(), kCmykStripRows);
        for (JDIMENSION row = 0; row < got; ++row) {
            cmykToRgb(state->cmykRows[row], picture.scanLine(int(first + row)), width, inks);
        }
    }
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    DecodeState& state = stateOf(reinterpret_cast<j_common_ptr>(info));
    ssize_t got;
    do {
        got = ::pread(state.descriptor, state.buffer.data(), state.buffer.size(), off_t(state.position));
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        state.position += got;
    }
    if (got <= 0) {
        // The file ends before the end marker: hand the decoder a fake one so that it
        // stops, and remember that the picture is incomplete.
        if (got < 0) {
            state.readError = true;
        }
        state.endOfFile = true;
        state.buffer[0] = 0xFF;
        state.buffer[1] = JPEG_EOI;
        got = 2;
    }
    state.source.next_input_byte = state.buffer.data();
    state.source.bytes_in_buffer = std::size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    DecodeState& state = stateOf(reinterpret_cast<j_common_ptr>(info));
    while (count > 0) {
        if (state.source.bytes_in_buffer == 0) {
            fillInput(info);
            if (state.endOfFile) {
                return;
            }
        }
        const std::size_t step = std::min<std::size_t>(std::size_t(count), state.source.bytes_in_buffer);
        state.source.next_input_byte += step;
        state.source.bytes_in_buffer -= step;
        count -= long(step);
    }
}

void termSource(j_decompress_ptr) {}

int orientationOf(j_decompress_ptr info) {
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1) {
            const int orientation = exifOrientation(marker->data, marker->data_length);
            if (orientation != 1) {
                return orientation;
            }
        }
    }
    return 1;
}

void prepare(DecodeState& state, jpeg_decompress_struct& info, int descriptor) {
    state.descriptor = descriptor;
    state.buffer.resize(kReadChunk);
    info.err = jpeg_std_error(&state.errors);
    info.client_data = &state;
    state.errors.error_exit = onError;
    state.errors.emit_message = onMessage;
    state.source.init_source = initSource;
    state.source.fill_input_buffer = fillInput;
    state.source.skip_input_data = skipInput;
    state.source.resync_to_restart = jpeg_resync_to_restart;
    state.source.term_source = termSource;
    state.progress.progress_monitor = onProgress;
}

// A band of rows decoded by a decompressor of its own: it reads the file from its start, runs
// the entropy decoding of the rows above the band without turning them into pixels, and then
// decodes the band's rows. The band that ends the picture also checks its end marker.
struct Band {
    DecodeState state;
    JDIMENSION first = 0;
    JDIMENSION last = 0;
    LoadFailure failure = LoadFailure::None;
    bool corrupt = false;
};

void decodeBand(Band* band, jpeg_decompress_struct* info, JSAMPROW* rows) {
    DecodeState* state = &band->state;
    if (setjmp(state->escape)) {
        return;
    }
    jpeg_create_decompress(info);
    info->src = &state->source;
    info->progress = &state->progress;
    jpeg_read_header(info, TRUE);
    info->out_color_space = JCS_EXT_RGB;
    jpeg_start_decompress(info);
    JDIMENSION skipped = 0;
    while (skipped < band->first && !state->endOfFile) {
        const JDIMENSION step = jpeg_skip_scanlines(info, band->first - skipped);
        if (step == 0) {
            break;
        }
        skipped += step;
    }
    while (info->output_scanline < band->last && !state->endOfFile) {
        jpeg_read_scanlines(info, rows + info->output_scanline, band->last - info->output_scanline);
    }
    if (!state->endOfFile && band->last == info->output_height) {
        jpeg_finish_decompress(info);
    }
}

void runBand(Band* band, int descriptor, JSAMPROW* rows) {
    jpeg_decompress_struct info{};
    prepare(band->state, info, descriptor);
    decodeBand(band, &info, rows);
    jpeg_destroy_decompress(&info);
    DecodeState& state = band->state;
    band->failure = state.failure != LoadFailure::None ? state.failure
                    : state.readError                  ? LoadFailure::ReadError
                    : state.endOfFile                  ? LoadFailure::Truncated
                                                       : LoadFailure::None;
    band->corrupt = state.corruptData;
}

// The number of bands a picture is decoded in: one scan, large enough that the threads pay.
int bandCount(j_decompress_ptr info, JpegBands bands) {
    constexpr int kMostBands = 4;
    if (bands == JpegBands::One || jpeg_has_multiple_scans(info) || info->output_height < 1024 ||
        std::int64_t(info->output_width) * info->output_height < std::int64_t(4) * 1024 * 1024) {
        return 1;
    }
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMostBands)));
}

// Reads the first rows with the main decompressor; false when the decoder gave up, its
// reason then in the state.
bool readFirstRows(DecodeState* state, j_decompress_ptr info, JSAMPROW* rows, JDIMENSION last) {
    if (setjmp(state->escape)) {
        return false;
    }
    while (info->output_scanline < last && !state->endOfFile) {
        jpeg_read_scanlines(info, rows + info->output_scanline, last - info->output_scanline);
    }
    return true;
}

// Decodes the picture in bands side by side, the first on this thread. Whatever went wrong in
// the band nearest the top is the picture's reason; corrupt data anywhere makes it damaged.
void decodeInBands(DecodeState* state, j_decompress_ptr info, QImage& picture, int bands) {
    std::vector<JSAMPROW>& rows = state->rows;
    rows.resize(info->output_height);
    for (JDIMENSION y = 0; y < info->output_height; ++y) {
        rows[y] = picture.scanLine(int(y));
    }
    // Bands start on rows of blocks, where skipping to them costs the least.
    const JDIMENSION blockRows = JDIMENSION(info->max_v_samp_factor * DCTSIZE);
    const JDIMENSION height = info->output_height;
    const JDIMENSION bandHeight =
        ((height + JDIMENSION(bands) - 1) / JDIMENSION(bands) + blockRows - 1) / blockRows * blockRows;
    std::vector<Band> others(std::size_t(bands - 1));
    std::vector<std::thread> threads;
    for (int i = 1; i < bands; ++i) {
        Band& band = others[std::size_t(i - 1)];
        band.first = std::min(height, bandHeight * JDIMENSION(i));
        band.last = std::min(height, bandHeight * JDIMENSION(i + 1));
        if (band.first < band.last) {
            threads.emplace_back(runBand, &band, state->descriptor, rows.data());
        }
    }
    const bool read = readFirstRows(state, info, rows.data(), std::min(height, bandHeight));
    const int orientation = read ? orientationOf(info) : 1;
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (state->failure != LoadFailure::None) {
        return;
    }
    if (state->endOfFile) {
        state->failure = state->readError ? LoadFailure::ReadError : LoadFailure::Truncated;
        return;
    }
    bool corrupt = state->corruptData;
    for (const Band& band : others) {
        if (band.first < band.last && band.failure != LoadFailure::None) {
            state->failure = band.failure;
            return;
        }
        corrupt = corrupt || band.corrupt;
    }
    if (corrupt) {
        state->failure = LoadFailure::Damaged;
        return;
    }
    picture = applyExifOrientation(std::move(picture), orientation);
}

// Runs the decode; every libjpeg error comes back here through the jump, which runs no
// destructors: whatever needs one lives in the state.
void decode(DecodeState* state, jpeg_decompress_struct* info, std::int64_t maximumBytes) {
    if (setjmp(state->escape)) {
        return;
    }
    jpeg_create_decompress(info);
    info->src = &state->source;
    info->progress = &state->progress;
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);

    jpeg_read_header(info, TRUE);
    state->result.size = QSize(int(info->image_width), int(info->image_height));
    const std::int64_t pictureBytes = std::int64_t(info->image_width) * info->image_height * 4;
    if (pictureBytes > maximumBytes) {
        state->failure = LoadFailure::TooLarge;
        return;
    }
    // What the decoder keeps besides the picture (a progressive file's coefficients) gets
    // the rest of the allowance.
    info->mem->max_memory_to_use = long(std::max<std::int64_t>(maximumBytes - pictureBytes, 1));
    bool inks = false;
    switch (info->jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            info->out_color_space = JCS_EXT_RGB;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            info->out_color_space = JCS_CMYK;
            inks = true;
            break;
        default:
            state->failure = LoadFailure::NotAPicture;
            return;
    }
    if (jpeg_has_multiple_scans(info)) {
        // Such a file is decoded through a whole picture of coefficients, two bytes each; a
        // picture too large for it says so, whatever its scans ask.
        std::int64_t coefficientBytes = 0;
        for (int i = 0; i < info->num_components; ++i) {
            const jpeg_component_info& component = info->comp_info[i];
            coefficientBytes +=
                std::int64_t(component.width_in_blocks) * component.height_in_blocks * DCTSIZE2 * 2;
        }
        if (pictureBytes + coefficientBytes > maximumBytes) {
            state->failure = LoadFailure::TooLarge;
            return;
        }
    }
    if (tooComplex(state->descriptor, info)) {
        state->failure = LoadFailure::TooComplex;
        return;
    }
    QImage& picture = state->result.picture;
    const QSize size(int(info->image_width), int(info->image_height));
    QImage& recycled = state->recycled;
    if (recycled.size() == size && recycled.format() == QImage::Format_RGB888 && recycled.isDetached()) {
        picture = std::move(recycled);
    }
    recycled = QImage();
    jpeg_start_decompress(info);

    if (picture.size() != QSize(int(info->output_width), int(info->output_height))) {
        picture = QImage(int(info->output_width), int(info->output_height), QImage::Format_RGB888);
    }
    if (picture.isNull()) {
        state->failure = LoadFailure::TooLarge;
        return;
    }
    if (const int bands = inks ? 1 : bandCount(info, state->bands); bands > 1) {
        decodeInBands(state, info, picture, bands);
        return;
    }
    if (inks) {
        readCmykRows(state, info, picture);
    } else {
        std::vector<JSAMPROW>& rows = state->rows;
        rows.resize(info->output_height);
        for (JDIMENSION y = 0; y < info->output_height; ++y) {
            rows[y] = picture.scanLine(int(y));
        }
        while (info->output_scanline < info->output_height && !state->endOfFile) {
            jpeg_read_scanlines(info, rows.data() + info->output_scanline,
                                info->output_height - info->output_scanline);
        }
    }
    if (state->endOfFile) {
        state->failure = state->readError ? LoadFailure::ReadError : LoadFailure::Truncated;
        return;
    }
    // The saved markers go with the decoder's image memory at the finish.
    const int orientation = orientationOf(info);
    jpeg_finish_decompress(info);
    if (state->readError) {
        state->failure = LoadFailure::ReadError;
    } else if (state->endOfFile) {
        state->failure = LoadFailure::Truncated;  // the end marker is missing
    } else if (state->corruptData) {
        state->failure = LoadFailure::Damaged;
    } else {
        picture = applyExifOrientation(std::move(picture), orientation);
    }
}

}  // namespace

bool looksLikeJpeg(const unsigned char* bytes, std::size_t size) {
    // Only the start of image: a general reader takes whatever follows it for a JPEG too.
    return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

JpegResult decodeJpeg(int descriptor, std::int64_t maximumBytes, QImage recycled, JpegBands bands) {
    DecodeState state;
    state.recycled = std::move(recycled);
    state.bands = bands;
    jpeg_decompress_struct info{};
    prepare(state, info, descriptor);

    decode(&state, &info, maximumBytes);
    jpeg_destroy_decompress(&info);

    if (state.failure != LoadFailure::None) {
        state.result.picture = QImage();
        state.result.failure = state.failure;
    }
    return std::move(state.result);
}

}  // namespace velmira
