#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace velmira {

// What a button looked like when it was drawn in a given setting, kept in a file between
// runs, so that the next launch can show the window with its button before the fonts are
// loaded. The file is the program's own cache, and it is read as any file from outside is:
// unless it holds exactly one face within the bounds below, it holds none.
struct ButtonFace {
    // Everything the drawing depends on that can be known without the fonts, as text.
    QByteArray setting;
    // Opaque pixels (Format_RGB32), in device pixels.
    QImage pixels;
};

// The largest face kept: 1024 × 1024 device pixels, and a setting of 16 KiB.
inline constexpr int kButtonFaceMaxSide = 1024;
inline constexpr int kButtonFaceMaxSetting = 16 * 1024;

enum class FaceWritten { Yes, No };

// A face as the file holds it, and back; nothing, or no bytes, when it is not one within
// the bounds.
std::optional<ButtonFace> buttonFaceFromBytes(const QByteArray& bytes);
QByteArray buttonFaceBytes(const ButtonFace& face);

std::optional<ButtonFace> readButtonFace(const QString& path);
// Replaces the file whole, or leaves it as it was; the folder is made when missing.
FaceWritten writeButtonFace(const QString& path, const ButtonFace& face);

}  // namespace velmira
