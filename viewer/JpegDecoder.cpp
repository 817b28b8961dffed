#include "viewer/JpegDecoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "viewer/ExifOrientation.h"
#include "viewer/FreshPicture.h"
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
    std::int64_t position = 0;  // where the next read starts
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
    const CancelFlag* cancel = nullptr;
    // One APP1 segment at a time, read into the same buffer: the first whose orientation is
    // not the plain one decides.
    std::vector<unsigned char> segment;
    int orientation = 1;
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
            // What the budget counts was checked before; the system gave no more.
            leave(info, LoadFailure::OutOfMemory);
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
    if (cancelled(state.cancel)) {
        leave(info, LoadFailure::Cancelled);
    }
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
    // Checked here too, for the markers before the first scan, which may be thousands.
    if (cancelled(state.cancel)) {
        leave(reinterpret_cast<j_common_ptr>(info), LoadFailure::Cancelled);
    }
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

int nextByte(j_decompress_ptr info) {
    if (info->src->bytes_in_buffer == 0) {
        fillInput(info);
    }
    --info->src->bytes_in_buffer;
    return GETJOCTET(*info->src->next_input_byte++);
}

// Reads an APP1 segment for its orientation without keeping it: a file may hold thousands.
boolean readApp1(j_decompress_ptr info) {
    DecodeState& state = stateOf(reinterpret_cast<j_common_ptr>(info));
    const int high = nextByte(info);
    const long length = long((high << 8) | nextByte(info)) - 2;
    if (length <= 0 || state.endOfFile) {
        return TRUE;
    }
    if (state.orientation != 1) {
        skipInput(info, length);
        return TRUE;
    }
    state.segment.resize(std::size_t(length));
    for (long i = 0; i < length && !state.endOfFile; ++i) {
        state.segment[std::size_t(i)] = JOCTET(nextByte(info));
    }
    state.orientation = exifOrientation(state.segment.data(), state.segment.size());
    return TRUE;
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

bool transposes(int orientation) {
    return orientation >= 5 && orientation <= 8;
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
    jpeg_set_marker_processor(info, JPEG_APP0 + 1, readApp1);

    jpeg_read_header(info, TRUE);
    state->result.size = QSize(int(info->image_width), int(info->image_height));
    // The picture is counted at four bytes a pixel, though it is held in three; a turn by a
    // quarter needs a second picture beside it while it runs.
    std::int64_t pictureBytes = std::int64_t(info->image_width) * info->image_height * 4;
    if (transposes(state->orientation)) {
        pictureBytes = std::int64_t(info->image_width) * info->image_height * 3 * 2;
    }
    if (pictureBytes > maximumBytes) {
        state->result.neededBytes = pictureBytes;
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
            state->result.neededBytes = pictureBytes + coefficientBytes;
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
        picture =
            freshPicture(QSize(int(info->output_width), int(info->output_height)), QImage::Format_RGB888);
    }
    if (picture.isNull()) {
        state->failure = LoadFailure::OutOfMemory;  // within the budget, yet not given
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
    jpeg_finish_decompress(info);
    if (state->readError) {
        state->failure = LoadFailure::ReadError;
    } else if (state->endOfFile) {
        state->failure = LoadFailure::Truncated;  // the end marker is missing
    } else if (state->corruptData) {
        state->failure = LoadFailure::Damaged;
    } else {
        picture = applyExifOrientation(std::move(picture), state->orientation);
        if (picture.isNull()) {
            state->failure = LoadFailure::OutOfMemory;
        }
    }
}

}  // namespace

bool looksLikeJpeg(const unsigned char* bytes, std::size_t size) {
    // Only the start of image: a general reader takes whatever follows it for a JPEG too.
    return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

JpegResult decodeJpeg(int descriptor, std::int64_t maximumBytes, QImage recycled, const CancelFlag* cancel) {
    DecodeState state;
    state.recycled = std::move(recycled);
    state.cancel = cancel;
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
