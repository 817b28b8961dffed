#pragma once

// GStreamer runs an element's streaming task on a thread from a pool of its own, handed the
// task through GLib's locks, and Qt's thread pool hands its work over through its own.
// ThreadSanitizer cannot see those locks (they wait on futexes inside uninstrumented code),
// so what the window thread set up before the work started looks to it like a race with the
// pooled thread that reads it. The window thread hands an object over once it is set up; the
// pooled thread takes it over before it reads it. Outside that build both are nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace velmira {

#if defined(__SANITIZE_THREAD__)
inline void handOver(const void* object) {
    __tsan_release(const_cast<void*>(object));
}
inline void takeOver(const void* object) {
    __tsan_acquire(const_cast<void*>(object));
}
#else
inline void handOver(const void*) {}
inline void takeOver(const void*) {}
#endif

}  // namespace velmira
