#include "media/gst/Runtime.h"

#include <dlfcn.h>
#include <gst/base/gsttypefindhelper.h>
#include <gst/pbutils/pbutils.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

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

void quietenAlsa() {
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
    quietenAlsa();
    // The OpenAL sink's library writes its errors to the terminal unless told otherwise.
    if (!std::getenv("ALSOFT_LOGLEVEL")) {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
    }
}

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
        gst_pb_utils_init();
        registerErrorWatch();
    });
    if (!state.ready && reason) {
        *reason = state.failure;
    }
    return state.ready;
}

void warmUp() {
    // Once, after the window has first been painted: the first open then finds GStreamer
    // started (on a new machine that means its plug-in registry built) and the plug-ins of a
    // pipeline loaded. Nothing waits for this thread: a sound server that never answers
    // keeps it, not the program's exit.
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread([] {
            if (!initialise(nullptr)) {
                return;
            }
            for (const char* name : {"playbin", "appsink", "fakesink", "fdsrc", "filesrc", "videoconvert",
                                     "videoscale", "audioconvert", "audioresample", "autoaudiosink"}) {
                gst::adopt(gst_element_factory_make(name, nullptr));
            }
            // Bytes no type finder knows make every one of them run once: their plug-ins are
            // loaded here, not in the first click's look at the file.
            std::vector<guint8> unknown(4096);
            for (std::size_t i = 0; i < unknown.size(); ++i) {
                unknown[i] = guint8((i * 7919u) >> 3);
            }
            gst::Caps found(gst_type_find_helper_for_data(nullptr, unknown.data(), unknown.size(), nullptr));
        }).detach();
    });
}

}  // namespace velmira::gst
