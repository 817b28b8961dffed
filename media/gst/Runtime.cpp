#include "media/gst/Runtime.h"

#include <dlfcn.h>
#include <gst/pbutils/pbutils.h>
#include <malloc.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "media/gst/ErrorWatch.h"
#include "media/gst/GstHandles.h"

namespace velmira::gst {

// Only debug messages are used, and they are off by default.
Q_LOGGING_CATEGORY(mediaLog, "velmira.media", QtInfoMsg)

namespace {

void logGstreamer(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar* function,
                  gint line, GObject*, GstDebugMessage* message, gpointer) {
    if (!mediaLog().isDebugEnabled()) {
        return;
    }
    qCDebug(mediaLog, "%s %s %s:%d %s: %s", gst_debug_level_get_name(level),
            gst_debug_category_get_name(category), file, line, function, gst_debug_message_get(message));
}

// Criticals, and warnings of GLib and GStreamer themselves, are faults in the program, not
// news about a file: they keep GLib's own handling. The rest is for the log.
void logGlib(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    qCDebug(mediaLog, "%s [%d]: %s", domain ? domain : "GLib", int(level & G_LOG_LEVEL_MASK), message);
    const bool fault = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ||
                       ((level & G_LOG_LEVEL_WARNING) && domain &&
                        (g_str_has_prefix(domain, "GLib") || g_str_has_prefix(domain, "GStreamer")));
    if (fault) {
        g_log_default_handler(domain, level, message, data);
    }
}

// ALSA's library prints its complaints (no card, no default device) to the terminal
// unless it is given a handler; it is loaded here, once, so that its handler is ours before
// any audio sink looks for a device.
void logAlsa(const char* file, int line, const char* function, int error, const char* format, ...) {
    if (!mediaLog().isDebugEnabled()) {
        return;
    }
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qCDebug(mediaLog, "ALSA %s:%d %s: %s (%d)", file, line, function, text, error);
}

void loadQuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) {
        return;
    }
    using SetHandler = int (*)(Handler);
    if (auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        setHandler(&logAlsa);
    }
    // The library stays loaded for the process, with the handler in it.
}

// The terminal stays quiet: GStreamer's debug output and the plug-ins' messages reach the
// log category instead. GStreamer's own threshold is kept, so GST_DEBUG still chooses
// how much detail there is.
void quietenLogs() {
    // The parentheses call the functions, not the header's macros of the same names, which
    // compare a function pointer with a void pointer. A null pointer names the default log
    // function, as those macros pass it.
    (gst_debug_remove_log_function)(nullptr);
    (gst_debug_add_log_function)(&logGstreamer, nullptr, nullptr);
    g_log_set_default_handler(&logGlib, nullptr);
}

// MPEG video and MPEG audio decode through libmpeg2 and mpg123 before libav: libav's
// library brings TLS and network protocols into the process with it, and this program opens
// no connection. libav stays for what only it decodes.
void preferDecodersWithoutNetworkLibraries() {
    for (const char* name : {"mpeg2dec", "mpg123audiodec"}) {
        if (GstElementFactory* factory = gst_element_factory_find(name)) {
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_PRIMARY + 1);
            gst_object_unref(factory);
        }
    }
}

// Allocations from this size up are mapped on their own: frames of a film larger than about
// 1280 x 720, and the buffers beside them.
constexpr int kOwnMappingBytes = 1 << 20;

struct Initialisation {
    std::once_flag once;
    bool ready = false;
    QString failure;
};

Initialisation& initialisation() {
    static Initialisation state;
    return state;
}

}  // namespace

bool initialise(QString* reason) {
    Initialisation& state = initialisation();
    std::call_once(state.once, [&state] {
        quietenLogs();
        GError* error = nullptr;
        state.ready = gst_init_check(nullptr, nullptr, &error);
        if (!state.ready) {
            gst::Error owned(error);
            state.failure = owned ? QString::fromUtf8(owned->message) : QStringLiteral("gst_init");
            qCDebug(mediaLog, "GStreamer did not start: %s", qPrintable(state.failure));
            return;
        }
        // A film's pictures each get a mapping of their own, which goes back to the system
        // as soon as it is freed. Left to the heap, a picture freed into the top of a decoder
        // thread's heap stays resident after the film, whatever is trimmed.
        mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
        preferDecodersWithoutNetworkLibraries();
        gst_pb_utils_init();
        registerErrorWatch();
    });
    if (!state.ready && reason) {
        *reason = state.failure;
    }
    return state.ready;
}

void quietenAlsa() {
    static std::once_flag once;
    std::call_once(once, &loadQuietAlsa);
}

}  // namespace velmira::gst
