#pragma once

namespace velmira {

// Where the player's sound goes: the system's output, or a silent sink that keeps the clock
// (tests, and machines without sound).
enum class AudioOutput { Automatic, Silent };

}  // namespace velmira
