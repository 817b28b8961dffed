// Arbitrary bytes as the button's kept face: they are read as one face or as none, and a face
// read from them gives back the same bytes, save that every pixel is opaque.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "controls/ButtonFace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<velmira::ButtonFace> face = velmira::buttonFaceFromBytes(bytes);
    if (!face) {
        return 0;
    }
    const QImage& pixels = face->pixels;
    if (pixels.isNull() || pixels.width() > velmira::kButtonFaceMaxSide ||
        pixels.height() > velmira::kButtonFaceMaxSide ||
        face->setting.size() > velmira::kButtonFaceMaxSetting) {
        std::abort();
    }
    // The pixels follow the mark, the setting's length, the setting and the size; the fourth
    // byte of each is its alpha.
    QByteArray expected = bytes;
    const qsizetype pixelsAt = 8 + 4 + face->setting.size() + 8;
    for (qsizetype at = pixelsAt + 3; at < expected.size(); at += 4) {
        expected[at] = char(0xff);
    }
    if (velmira::buttonFaceBytes(*face) != expected) {
        std::abort();
    }
    return 0;
}
