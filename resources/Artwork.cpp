#include "resources/Artwork.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "animation/BmpDecoder.h"

namespace velmira {

namespace artwork {
extern const std::uint8_t kTitleBitmap[];
extern const std::size_t kTitleBitmapSize;
extern const std::uint8_t kImggirlBitmap[];
extern const std::size_t kImggirlBitmapSize;
}  // namespace artwork

namespace {

Surface decodeEmbedded(const std::uint8_t* bytes, std::size_t size) {
    auto surface = decodeBmp24({bytes, size});
    if (!surface) {
        // The bitmaps are part of the program; a build that breaks them must not start.
        std::abort();
    }
    return std::move(*surface);
}

}  // namespace

const Surface& titleBitmap() {
    static const Surface surface = decodeEmbedded(artwork::kTitleBitmap, artwork::kTitleBitmapSize);
    return surface;
}

const Surface& imggirlBitmap() {
    static const Surface surface = decodeEmbedded(artwork::kImggirlBitmap, artwork::kImggirlBitmapSize);
    return surface;
}

}  // namespace velmira
