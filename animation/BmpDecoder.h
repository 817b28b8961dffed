#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/Surface.h"

namespace velmira {

// Decodes an uncompressed 24-bit BMP (the artwork the program embeds). Any other layout, or
// a file whose sizes do not fit its bytes, gives nothing.
std::optional<Surface> decodeBmp24(std::span<const std::uint8_t> bytes);

}  // namespace velmira
