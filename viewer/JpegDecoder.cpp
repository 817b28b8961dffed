#include "viewer/JpegDecoder.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "viewer/ExifOrientation.h"

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace velmira {

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;
// A normal progressive file has about ten scans; thousands of tiny ones only make the
// decode take minutes.
constexpr int kMaximumScans = 500;

struct DecodeState {
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf escape{};
    int descriptor = -1;
    std::vector<JOCTET> buffer;
    bool endOfFile = false;
    bool readError = false;
    bool corruptData = false;
    LoadFailure failure = LoadFailure::None;
    QImage recycled;
    std::vector<JSAMPROW> rows;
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

void onProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaximumScans) {
        leave(info, LoadFailure::Damaged);
    }
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    DecodeState& state = stateOf(reinterpret_cast<j_common_ptr>(info));
    ssize_t got;
    do {
        got = ::read(state.descriptor, state.buffer.data(), state.buffer.size());
    } while (got < 0 && errno == EINTR);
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
    if (info->jpeg_color_space != JCS_GRAYSCALE && info->jpeg_color_space != JCS_YCbCr &&
        info->jpeg_color_space != JCS_RGB) {
        state->result.unsupportedColours = true;
        state->failure = LoadFailure::NotAPicture;
        return;
    }
    info->out_color_space = JCS_EXT_RGB;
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
    std::vector<JSAMPROW>& rows = state->rows;
    rows.resize(info->output_height);
    for (JDIMENSION y = 0; y < info->output_height; ++y) {
        rows[y] = picture.scanLine(int(y));
    }
    while (info->output_scanline < info->output_height && !state->endOfFile) {
        jpeg_read_scanlines(info, rows.data() + info->output_scanline,
                            info->output_height - info->output_scanline);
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
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

JpegResult decodeJpeg(int descriptor, std::int64_t maximumBytes, QImage recycled) {
    DecodeState state;
    state.descriptor = descriptor;
    state.recycled = std::move(recycled);
    state.buffer.resize(kReadChunk);
    jpeg_decompress_struct info{};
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

    decode(&state, &info, maximumBytes);
    jpeg_destroy_decompress(&info);

    if (state.failure != LoadFailure::None) {
        state.result.picture = QImage();
        state.result.failure = state.failure;
    }
    return std::move(state.result);
}

}  // namespace velmira
