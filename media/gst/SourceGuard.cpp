#include "media/gst/SourceGuard.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/HandOver.h"
#include "media/gst/ErrorWatch.h"
#include "media/gst/FramePool.h"
#include "media/gst/Runtime.h"

namespace velmira::gst {

namespace {

constexpr const char* kRefusalName = "velmira-refused";

// Demuxers that fetch what a playlist or description names, whatever their class says.
constexpr std::array kFetchingDemuxers{"hlsdemux",  "hlsdemux2", "dashdemux", "dashdemux2", "mssdemux",
                                       "mssdemux2", "sdpdemux",  "rtspsrc",   "rtpbin",     "rtspsrc2"};

bool contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

}  // namespace

std::string descriptorPath(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

struct SourceGuard::State {
    GstElement* pipeline = nullptr;  // alive while any element of it can be added
    int ownDescriptor = -1;
    std::atomic<int> refusal{0};  // the kind plus one, 0 for none
    std::atomic<int> streams{0};
    std::atomic<bool> videoTaken{false};
    std::atomic<bool> audioTaken{false};
    std::atomic<quint64> buffers{0};
    std::mutex mutex;
    QString refusedElement;
    std::vector<Element> removed;  // refused elements taken out of their bins, kept alive
};

namespace {

using State = SourceGuard::State;

// The handlers keep the state alive; GLib drops their share when the element goes. They run
// on GStreamer's pooled streaming threads, which take the share over from the thread that
// made it.
std::shared_ptr<State>* shareState(const std::shared_ptr<State>& state) {
    auto* share = new std::shared_ptr<State>(state);
    handOver(share);
    return share;
}
void releaseShare(gpointer data, GClosure*) {
    takeOver(data);
    delete static_cast<std::shared_ptr<State>*>(data);
}
void releaseShareNotify(gpointer data) {
    takeOver(data);
    delete static_cast<std::shared_ptr<State>*>(data);
}
const std::shared_ptr<State>& shareOf(gpointer data) {
    takeOver(data);
    return *static_cast<std::shared_ptr<State>*>(data);
}
State& stateOf(gpointer data) {
    return *shareOf(data);
}

void refuse(State& state, GstElement* element, EngineFailure::Kind kind) {
    int none = 0;
    if (!state.refusal.compare_exchange_strong(none, int(kind) + 1)) {
        return;
    }
    {
        std::lock_guard lock(state.mutex);
        state.refusedElement = QString::fromUtf8(GST_OBJECT_NAME(element));
    }
    qCDebug(mediaLog, "refused %s (kind %d)", GST_OBJECT_NAME(element), int(kind));
    gst_element_post_message(
        state.pipeline,
        gst_message_new_application(GST_OBJECT(state.pipeline), gst_structure_new_empty(kRefusalName)));
}

// The stream's events still pass, so the element sees a well-formed stream; the end of
// the stream does not, so a demuxer that gathers a playlist never gets to parse one.
GstPadProbeReturn dropEverything(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                          ? GST_PAD_PROBE_INFO_EVENT(info)
                          : nullptr;
    if (event && GST_EVENT_TYPE(event) != GST_EVENT_EOS) {
        return GST_PAD_PROBE_OK;
    }
    return GST_PAD_PROBE_DROP;
}

// A refused demuxer never sees the playlist or manifest it would follow.
void starve(GstElement* element) {
    Iterator pads(gst_element_iterate_sink_pads(element));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads.get(), &item) == GST_ITERATOR_OK) {
        gst_pad_add_probe(GST_PAD(g_value_get_object(&item)), GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM,
                          &dropEverything, nullptr, nullptr);
        g_value_reset(&item);
    }
    g_value_unset(&item);
}

bool frameTooLarge(const GstCaps* caps) {
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps, i);
        if (!g_str_has_prefix(gst_structure_get_name(structure), "video/") &&
            !g_str_has_prefix(gst_structure_get_name(structure), "image/")) {
            continue;
        }
        int width = 0;
        int height = 0;
        if ((gst_structure_get_int(structure, "width", &width) && width > MediaEngine::kFrameSideLimit) ||
            (gst_structure_get_int(structure, "height", &height) && height > MediaEngine::kFrameSideLimit)) {
            return true;
        }
    }
    return false;
}

// On what a demuxer or decoder sends: buffers are counted, and a frame past the budget is
// refused before the decoder allocates it, as a format downstream cannot take.
GstPadProbeReturn watchOutput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    State& state = stateOf(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        state.buffers.fetch_add(1, std::memory_order_relaxed);
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS) {
        return GST_PAD_PROBE_OK;
    }
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!caps || !frameTooLarge(caps)) {
        return GST_PAD_PROBE_OK;
    }
    refuse(state, GST_PAD_PARENT(pad) ? GST_PAD_PARENT(pad) : state.pipeline,
           EngineFailure::Kind::FrameTooLarge);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_NOT_NEGOTIATED;
    return GST_PAD_PROBE_HANDLED;
}

void watchPad(const std::shared_ptr<State>& owner, GstPad* pad) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) {
        return;
    }
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &watchOutput, shareState(owner), &releaseShareNotify);
}

// The decoder's frames, as its input's caps say they will be, stay within the frame pool's
// budget: the decoder is given as many threads as fit, and a stream that does not fit with
// one thread is refused before anything is decoded. False when it is refused.
bool fitFramePool(State& state, GstPad* pad, GstEvent* event) {
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    // A side past its limit is the refusal that says most.
    if (!caps || gst_caps_get_size(caps) == 0 || frameTooLarge(caps)) {
        return true;
    }
    const GstStructure* input = gst_caps_get_structure(caps, 0);
    if (!g_str_has_prefix(gst_structure_get_name(input), "video/") &&
        !g_str_has_prefix(gst_structure_get_name(input), "image/")) {
        return true;
    }
    GstElement* decoder = GST_PAD_PARENT(pad);
    GParamSpec* property =
        decoder ? g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "max-threads") : nullptr;
    const bool threadsSettable = property && G_PARAM_SPEC_VALUE_TYPE(property) == G_TYPE_INT;
    // The stock decoders without that property decode on the streaming thread.
    const std::optional<int> threads = threadsWithinBudget(input, threadsSettable ? mostDecoderThreads() : 1,
                                                           MediaEngine::kFramePoolBudgetMiB * 1024 * 1024);
    if (!threads) {
        qCDebug(mediaLog, "frame pool of %lld MiB with one thread",
                static_cast<long long>(framePoolBytes(input, 1) >> 20));
        refuse(state, decoder ? decoder : state.pipeline, EngineFailure::Kind::FramePoolTooLarge);
        return false;
    }
    if (threadsSettable) {
        g_object_set(decoder, "max-threads", *threads, nullptr);
    }
    return true;
}

// Once anything is refused, a decoder gets nothing more to decode; the size the type
// finder or parser read from a header is looked at before the decoder sees it, since some
// decoders allocate the whole picture whatever their output negotiates.
GstPadProbeReturn watchInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    State& state = stateOf(data);
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) && state.refusal.load() != 0) {
        gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_PAD_PROBE_INFO_DATA(info) = nullptr;
        GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_NOT_NEGOTIATED;
        return GST_PAD_PROBE_HANDLED;
    }
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS && state.refusal.load() == 0 &&
        !fitFramePool(state, pad, event)) {
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = nullptr;
        GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_NOT_NEGOTIATED;
        return GST_PAD_PROBE_HANDLED;
    }
    return watchOutput(pad, info, data);
}

void watchDecoderInput(const std::shared_ptr<State>& owner, GstElement* decoder) {
    Iterator pads(gst_element_iterate_sink_pads(decoder));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads.get(), &item) == GST_ITERATOR_OK) {
        gst_pad_add_probe(GST_PAD(g_value_get_object(&item)),
                          GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
                          &watchInput, shareState(owner), &releaseShareNotify);
        g_value_reset(&item);
    }
    g_value_unset(&item);
}

// The media type of what a demuxer's new pad carries; "" when it does not say.
const char* streamKind(GstPad* pad) {
    Caps caps(gst_pad_get_current_caps(pad));
    if (!caps) {
        caps = Caps(gst_pad_query_caps(pad, nullptr));
    }
    if (!caps || gst_caps_is_any(caps.get()) || gst_caps_get_size(caps.get()) == 0) {
        return "";
    }
    // Media type names are interned by GLib and outlive the caps.
    return g_intern_string(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)));
}

// A stream past the limit is refused before the decoder bin, whose handler runs after
// this one, sees its pad: no queue, thread or decoder is made for it.
void padAdded(GstElement* element, GstPad* pad, gpointer data) {
    State& state = stateOf(data);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) {
        return;
    }
    if (state.streams.fetch_add(1) + 1 > MediaEngine::kStreamLimit || state.refusal.load() != 0) {
        refuse(state, element, EngineFailure::Kind::TooManyStreams);
        g_signal_stop_emission_by_name(element, "pad-added");
        return;
    }
    // Only the first video and the first audio stream are decoded: the decoder bin never
    // sees the others, so no decoder is made for them and their data goes nowhere.
    const char* kind = streamKind(pad);
    std::atomic<bool>* taken = g_str_has_prefix(kind, "video/") || g_str_has_prefix(kind, "image/")
                                   ? &state.videoTaken
                               : g_str_has_prefix(kind, "audio/") ? &state.audioTaken
                                                                  : nullptr;
    if (taken && taken->exchange(true)) {
        qCDebug(mediaLog, "%s: a further %s stream is left out", GST_OBJECT_NAME(element), kind);
        g_signal_stop_emission_by_name(element, "pad-added");
        return;
    }
    watchPad(shareOf(data), pad);
}

// The pipeline's own source reads the descriptor the engine opened: by its number, or by
// the name the kernel keeps for it, which reopens that same file whatever is done to the
// file's name meanwhile. Reading the clicked file again (a bin may set its source up anew)
// is harmless.
bool isOwnSource(State& state, GstElement* element, const char* factoryName) {
    bool own = false;
    if (factoryName && std::strcmp(factoryName, "fdsrc") == 0) {
        int descriptor = -1;
        g_object_get(element, "fd", &descriptor, nullptr);
        own = descriptor == state.ownDescriptor;
    } else if (factoryName && std::strcmp(factoryName, "filesrc") == 0) {
        gchar* location = nullptr;
        g_object_get(element, "location", &location, nullptr);
        GMemory<gchar> owned(location);
        own = location && descriptorPath(state.ownDescriptor) == location;
    }
    return own;
}

void elementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    const std::shared_ptr<State>& owner = shareOf(data);
    State& state = *owner;
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* name = factory ? GST_OBJECT_NAME(factory) : nullptr;
    const char* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    // A bin that calls itself a source (the URI decoder holding ours) is a container: each
    // element inside it is looked at on its own.
    const bool source = !GST_IS_BIN(element) && (GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SOURCE) ||
                                                 (klass && g_str_has_prefix(klass, "Source")));
    bool fetching = contains(klass, "Adaptive") || contains(klass, "Network");
    for (const char* fetcher : kFetchingDemuxers) {
        fetching = fetching || (name && std::strcmp(name, fetcher) == 0);
    }
    if (source && isOwnSource(state, element, name)) {
        // What it reads counts as work done while the file opens.
        Pad output(gst_element_get_static_pad(element, "src"));
        if (output) {
            watchPad(owner, output.get());
        }
        return;
    }
    if (source) {
        // Out of its bin it never follows the bin's state, and the element that made it
        // cannot bring it up with the pipeline either; whoever made it may still hold it.
        refuse(state, element, EngineFailure::Kind::ForeignSource);
        gst_element_set_locked_state(element, TRUE);
        if (GstObject* parent = gst_object_get_parent(GST_OBJECT(element))) {
            {
                std::lock_guard lock(state.mutex);
                state.removed.push_back(share(element));
            }
            gst_bin_remove(GST_BIN(parent), element);
            gst_object_unref(parent);
        }
        return;
    }
    if (fetching) {
        gst_element_set_locked_state(element, TRUE);
        starve(element);
        refuse(state, element, EngineFailure::Kind::ForeignSource);
        return;
    }
    if (contains(klass, "Demux") || contains(klass, "Decoder") || contains(klass, "Parser")) {
        if (!GST_IS_BIN(element)) {
            g_signal_connect_data(element, "pad-added", G_CALLBACK(&padAdded), shareState(owner),
                                  &releaseShare, GConnectFlags(0));
            Iterator pads(gst_element_iterate_src_pads(element));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(pads.get(), &item) == GST_ITERATOR_OK) {
                watchPad(owner, GST_PAD(g_value_get_object(&item)));
                g_value_reset(&item);
            }
            g_value_unset(&item);
            if (contains(klass, "Decoder")) {
                watchDecoderInput(owner, element);
            }
        }
    }
}

}  // namespace

SourceGuard::SourceGuard(GstElement* pipeline, int ownDescriptor) : state_(std::make_shared<State>()) {
    state_->pipeline = pipeline;
    state_->ownDescriptor = ownDescriptor;
    g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(&elementAdded), shareState(state_),
                          &releaseShare, GConnectFlags(0));
}

SourceGuard::~SourceGuard() = default;

std::optional<EngineFailure::Kind> SourceGuard::refusal() const {
    const int kind = state_->refusal.load();
    if (kind == 0) {
        return std::nullopt;
    }
    return EngineFailure::Kind(kind - 1);
}

QString SourceGuard::refusedElement() const {
    std::lock_guard lock(state_->mutex);
    return state_->refusedElement;
}

quint64 SourceGuard::buffersMade() const {
    return state_->buffers.load(std::memory_order_relaxed);
}

bool SourceGuard::isRefusal(GstMessage* message) {
    const GstStructure* structure = gst_message_get_structure(message);
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION && structure &&
           gst_structure_has_name(structure, kRefusalName);
}

bool SourceGuard::isRedirect(GstMessage* message) {
    const GstStructure* structure = gst_message_get_structure(message);
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT && structure &&
           (gst_structure_has_name(structure, "redirect") ||
            gst_structure_has_name(structure, kRefusedRedirect));
}

}  // namespace velmira::gst
