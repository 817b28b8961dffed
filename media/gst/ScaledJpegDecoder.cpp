#include "media/gst/ScaledJpegDecoder.h"

#include <gst/video/gstvideodecoder.h>
#include <gst/video/video.h>

#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

// jpeglib.h takes FILE from <cstdio> above without including it.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "media/MediaEngine.h"
#include "media/gst/FrameScale.h"
#include "media/gst/JpegFrames.h"

namespace velmira::gst {

const char* const kScaledJpegDecoder = "velmirajpegdec";

namespace {

// Past this many bytes without a frame's end, what came is handed on as a frame (and fails
// as one): a stream that never ends a frame is not gathered without bound.
constexpr std::size_t kLongestFrameBytes = 64u << 20;

// libjpeg reports a fault through error_exit, which must not return: it jumps back to the
// call that began the step, with the reason written out.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char reason[JMSG_LENGTH_MAX];
};

void jumpBack(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->reason);
    std::longjmp(error->back, 1);
}

// Its warnings (a frame cut short, say) are not printed; such a frame shows as far as it goes.
void keepQuiet(j_common_ptr, int) {}

struct State {
    jpeg_decompress_struct info{};
    JpegError error{};
    bool created = false;
    std::atomic<int> boundsWidth{0};
    std::atomic<int> boundsHeight{0};
    GstVideoCodecState* input = nullptr;
    // The size the output is negotiated at, and whether it shows the first of two fields.
    QSize decoded;
    bool decodedFields = false;
    // Cutting a byte stream: whether the current frame's start is at the front, and where
    // the look for its end stands.
    bool frameStarted = false;
    JpegFrameCut cut;
    std::vector<JSAMPROW> rows;
};

struct Decoder {
    GstVideoDecoder parent;
    State* state;
};

struct DecoderClass {
    GstVideoDecoderClass parent;
};

GObjectClass* parentClass = nullptr;

State& stateOf(GstVideoDecoder* decoder) {
    return *reinterpret_cast<Decoder*>(decoder)->state;
}

// The steps that call into libjpeg; each comes back false, with the reason written out,
// when libjpeg gave up on the frame.
bool readHeader(State& state, const guint8* data, gsize size) {
    if (setjmp(state.error.back)) {
        jpeg_abort_decompress(&state.info);
        return false;
    }
    jpeg_mem_src(&state.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&state.info, TRUE);
    return true;
}

bool chooseOutput(State& state, int eighths) {
    if (setjmp(state.error.back)) {
        jpeg_abort_decompress(&state.info);
        return false;
    }
    state.info.scale_num = static_cast<unsigned int>(eighths);
    state.info.scale_denom = 8;
    state.info.out_color_space = JCS_EXT_BGRX;
    state.info.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&state.info);
    return true;
}

bool decodeRows(State& state) {
    if (setjmp(state.error.back)) {
        jpeg_abort_decompress(&state.info);
        return false;
    }
    jpeg_start_decompress(&state.info);
    while (state.info.output_scanline < state.info.output_height) {
        const JDIMENSION line = state.info.output_scanline;
        if (jpeg_read_scanlines(&state.info, &state.rows[line], state.info.output_height - line) == 0) {
            break;
        }
    }
    jpeg_finish_decompress(&state.info);
    return true;
}

// An interlaced frame can come as two fields, each a JPEG half the frame's height, one
// after the other in one buffer. Its first field then shows in the frame's shape, each of
// its pixels twice as tall: the display area shows fewer rows than a field holds.
bool holdsFields(const State& state, int height) {
    const int frameHeight = state.input ? GST_VIDEO_INFO_HEIGHT(&state.input->info) : 0;
    return frameHeight > height && std::abs(2 * height - frameHeight) <= 2;
}

GstFlowReturn failed(GstVideoDecoder* decoder, GstVideoCodecFrame* frame, const char* reason) {
    GstFlowReturn result = GST_FLOW_OK;
    GST_VIDEO_DECODER_ERROR(decoder, 1, STREAM, DECODE, ("Failed to decode JPEG image"), ("%s", reason),
                            result);
    gst_video_decoder_drop_frame(decoder, frame);
    return result;
}

gboolean start(GstVideoDecoder* decoder) {
    State& state = stateOf(decoder);
    state.info.err = jpeg_std_error(&state.error.manager);
    state.error.manager.error_exit = &jumpBack;
    state.error.manager.emit_message = &keepQuiet;
    if (setjmp(state.error.back)) {
        return FALSE;
    }
    jpeg_create_decompress(&state.info);
    state.created = true;
    state.frameStarted = false;
    state.decoded = {};
    return TRUE;
}

gboolean stop(GstVideoDecoder* decoder) {
    State& state = stateOf(decoder);
    if (state.created) {
        jpeg_destroy_decompress(&state.info);
        state.created = false;
    }
    if (state.input) {
        gst_video_codec_state_unref(state.input);
        state.input = nullptr;
    }
    state.rows = {};
    return TRUE;
}

gboolean flush(GstVideoDecoder* decoder) {
    stateOf(decoder).frameStarted = false;
    return TRUE;
}

gboolean setFormat(GstVideoDecoder* decoder, GstVideoCodecState* input) {
    State& state = stateOf(decoder);
    if (state.input) {
        gst_video_codec_state_unref(state.input);
    }
    state.input = gst_video_codec_state_ref(input);
    state.decoded = {};
    // A demuxer hands over one frame a buffer (its caps carry the frame rate); a bare byte
    // stream is cut into frames at their markers.
    const GstStructure* structure = gst_caps_get_structure(input->caps, 0);
    gboolean parsed = FALSE;
    const bool framed = (gst_structure_get_boolean(structure, "parsed", &parsed) && parsed) ||
                        gst_structure_has_field(structure, "framerate");
    gst_video_decoder_set_packetized(decoder, framed);
    return TRUE;
}

// Cuts the next frame off a byte stream.
GstFlowReturn cut(GstVideoDecoder* decoder, GstVideoCodecFrame*, GstAdapter* adapter, gboolean atEnd) {
    State& state = stateOf(decoder);
    std::size_t available = gst_adapter_available(adapter);
    if (available < 2) {
        return GST_VIDEO_DECODER_FLOW_NEED_DATA;
    }
    if (!state.frameStarted) {
        // What comes before a start marker is no frame.
        const std::size_t start =
            jpegFrameStart(static_cast<const guint8*>(gst_adapter_map(adapter, available)), available);
        gst_adapter_unmap(adapter);
        gst_adapter_flush(adapter, start);
        available -= start;
        if (available < 2) {
            return GST_VIDEO_DECODER_FLOW_NEED_DATA;
        }
        state.frameStarted = true;
        state.cut = {};
    }
    std::size_t end =
        jpegFrameEnd(static_cast<const guint8*>(gst_adapter_map(adapter, available)), available, state.cut);
    gst_adapter_unmap(adapter);
    if (end == 0) {
        if (!atEnd && available < kLongestFrameBytes) {
            return GST_VIDEO_DECODER_FLOW_NEED_DATA;
        }
        end = available;
    }
    state.frameStarted = false;
    gst_video_decoder_add_to_frame(decoder, int(end));
    return gst_video_decoder_have_frame(decoder);
}

GstFlowReturn handleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
    State& state = stateOf(decoder);
    GstMapInfo input;
    if (!gst_buffer_map(frame->input_buffer, &input, GST_MAP_READ)) {
        return failed(decoder, frame, "the frame could not be read");
    }
    if (!readHeader(state, input.data, input.size)) {
        gst_buffer_unmap(frame->input_buffer, &input);
        return failed(decoder, frame, state.error.reason);
    }
    // A frame past the budget keeps its whole size, and the sink's budget refuses it as it
    // refuses any other.
    const QSize whole(int(state.info.image_width), int(state.info.image_height));
    const bool fields = holdsFields(state, whole.height());
    const int parN = state.input ? GST_VIDEO_INFO_PAR_N(&state.input->info) : 1;
    const int parD = (state.input ? GST_VIDEO_INFO_PAR_D(&state.input->info) : 1) * (fields ? 2 : 1);
    int eighths = 8;
    if (whole.width() <= MediaEngine::kFrameSideLimit && whole.height() <= MediaEngine::kFrameSideLimit) {
        const QSize bounds(state.boundsWidth, state.boundsHeight);
        eighths = decodeEighths(whole, shownFrameSize(whole, parN, parD, bounds));
    }
    if (!chooseOutput(state, eighths)) {
        gst_buffer_unmap(frame->input_buffer, &input);
        return failed(decoder, frame, state.error.reason);
    }
    const QSize decoded(int(state.info.output_width), int(state.info.output_height));
    if (decoded != state.decoded || fields != state.decodedFields) {
        GstVideoCodecState* output = gst_video_decoder_set_output_state(
            decoder, GST_VIDEO_FORMAT_BGRx, guint(decoded.width()), guint(decoded.height()), state.input);
        gst_video_colorimetry_from_string(&output->info.colorimetry, GST_VIDEO_COLORIMETRY_SRGB);
        GST_VIDEO_INFO_PAR_N(&output->info) = parN;
        GST_VIDEO_INFO_PAR_D(&output->info) = parD;
        GST_VIDEO_INFO_INTERLACE_MODE(&output->info) = GST_VIDEO_INTERLACE_MODE_PROGRESSIVE;
        gst_video_codec_state_unref(output);
        if (!gst_video_decoder_negotiate(decoder)) {
            jpeg_abort_decompress(&state.info);
            gst_buffer_unmap(frame->input_buffer, &input);
            gst_video_decoder_drop_frame(decoder, frame);
            return GST_FLOW_NOT_NEGOTIATED;
        }
        state.decoded = decoded;
        state.decodedFields = fields;
    }
    GstFlowReturn result = gst_video_decoder_allocate_output_frame(decoder, frame);
    GstVideoInfo layout;
    GstVideoFrame output;
    if (result == GST_FLOW_OK &&
        (!gst_video_info_set_format(&layout, GST_VIDEO_FORMAT_BGRx, guint(decoded.width()),
                                    guint(decoded.height())) ||
         !gst_video_frame_map(&output, &layout, frame->output_buffer, GST_MAP_WRITE))) {
        result = GST_FLOW_ERROR;
    }
    if (result != GST_FLOW_OK) {
        jpeg_abort_decompress(&state.info);
        gst_buffer_unmap(frame->input_buffer, &input);
        gst_video_decoder_drop_frame(decoder, frame);
        return result;
    }
    state.rows.resize(std::size_t(decoded.height()));
    auto* pixels = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&output, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&output, 0);
    for (int row = 0; row < decoded.height(); ++row) {
        state.rows[std::size_t(row)] = pixels + std::ptrdiff_t(row) * stride;
    }
    const bool decodedWell = decodeRows(state);
    gst_video_frame_unmap(&output);
    gst_buffer_unmap(frame->input_buffer, &input);
    if (!decodedWell) {
        return failed(decoder, frame, state.error.reason);
    }
    return gst_video_decoder_finish_frame(decoder, frame);
}

void finalize(GObject* object) {
    delete reinterpret_cast<Decoder*>(object)->state;
    parentClass->finalize(object);
}

void classInit(gpointer klass, gpointer) {
    parentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = &finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    Caps sink(gst_caps_from_string("image/jpeg"));
    Caps source(gst_caps_from_string(GST_VIDEO_CAPS_MAKE("BGRx")));
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, sink.get()));
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, source.get()));
    gst_element_class_set_static_metadata(element, "JPEG decoder, scaled to the display",
                                          "Codec/Decoder/Image",
                                          "Decodes JPEG frames no larger than they are shown", "Velmira");
    auto* decoder = GST_VIDEO_DECODER_CLASS(klass);
    decoder->start = &start;
    decoder->stop = &stop;
    decoder->flush = &flush;
    decoder->set_format = &setFormat;
    decoder->parse = &cut;
    decoder->handle_frame = &handleFrame;
}

void instanceInit(GTypeInstance* instance, gpointer) {
    auto* decoder = reinterpret_cast<Decoder*>(instance);
    decoder->state = new State;
    gst_video_decoder_set_use_default_pad_acceptcaps(GST_VIDEO_DECODER(instance), TRUE);
    GST_PAD_SET_ACCEPT_TEMPLATE(GST_VIDEO_DECODER_SINK_PAD(instance));
}

GType decoderType() {
    static const GType type =
        g_type_register_static_simple(GST_TYPE_VIDEO_DECODER, "VelmiraJpegDecoder", sizeof(DecoderClass),
                                      &classInit, sizeof(Decoder), &instanceInit, GTypeFlags(0));
    return type;
}

}  // namespace

void registerScaledJpegDecoder() {
    static std::once_flag once;
    std::call_once(
        once, [] { gst_element_register(nullptr, kScaledJpegDecoder, GST_RANK_PRIMARY + 1, decoderType()); });
}

void setShownBounds(GstElement* element, const QSize& bounds) {
    if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, decoderType())) {
        return;
    }
    State& state = *reinterpret_cast<Decoder*>(element)->state;
    state.boundsWidth = bounds.width();
    state.boundsHeight = bounds.height();
}

}  // namespace velmira::gst
