/*
 * Takes the seed from wall-clock time in nanoseconds, so separate runs normally produce different
 * sequences.
 */
#include "animation/Random.h"

#include <chrono>

namespace velmira {

void SeededRandom::seedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

}  // namespace velmira
