#pragma once

// GStreamer runs an element's streaming task on a thread from a pool of its own, handed the
// task through GLib's locks. ThreadSanitizer cannot see those locks (they wait on futexes
// inside uninstrumented code), so what the window thread set up before the pipeline started
// looks to it like a race with the pooled thread that reads it. The window thread hands an
// object over once it is set up; a streaming thread's callback takes it over before it reads
// it. Outside that build both are nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace velmira::gst {

inline void handOver(const void* object) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(object));
#else
    (void)object;
#endif
}

inline void takeOver(const void* object) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(object));
#else
    (void)object;
#endif
}

}  // namespace velmira::gst
