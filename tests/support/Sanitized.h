#pragma once

// Whether this program was built with a sanitizer. There every call costs several times as
// much and the sanitizer's own threads compete for the processors: tests check what
// happened there, and leave how many milliseconds it took to the normal build and the
// benchmarks.

namespace velmira::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace velmira::test
