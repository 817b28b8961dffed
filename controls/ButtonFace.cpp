#include "controls/ButtonFace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "base/Descriptor.h"
#include "base/FileNames.h"

namespace velmira {

namespace {

// The file: this mark, the setting's length and the setting, the width and the height, then
// the rows top to bottom, four bytes a pixel, and nothing after them. Numbers are 32-bit
// little-endian.
constexpr char kMark[8] = {'V', 'L', 'M', 'F', 'A', 'C', 'E', '1'};
constexpr qsizetype kNumber = 4;

constexpr qint64 largestFile() {
    return qint64(sizeof(kMark)) + kNumber + kButtonFaceMaxSetting + 2 * kNumber +
           qint64(kButtonFaceMaxSide) * kButtonFaceMaxSide * 4;
}

void appendNumber(QByteArray& bytes, quint32 number) {
    char little[kNumber];
    qToLittleEndian(number, little);
    bytes.append(little, kNumber);
}

// Reads the number at `at` and moves past it; false when the bytes end first.
bool takeNumber(const QByteArray& bytes, qsizetype& at, quint32& number) {
    if (bytes.size() - at < kNumber) {
        return false;
    }
    number = qFromLittleEndian<quint32>(bytes.constData() + at);
    at += kNumber;
    return true;
}

// The whole file, when it is a regular file no larger than a face can be. A pipe or a
// device under the name must not hold the window up, so the open does not wait.
std::optional<QByteArray> readSmallFile(const QString& path) {
    const QByteArray name = encodeFileName(path);
    const Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > largestFile()) {
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, std::size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        done += got;
    }
    return bytes;
}

}  // namespace

std::optional<ButtonFace> buttonFaceFromBytes(const QByteArray& bytes) {
    if (bytes.size() < qsizetype(sizeof(kMark)) ||
        std::memcmp(bytes.constData(), kMark, sizeof(kMark)) != 0) {
        return std::nullopt;
    }
    qsizetype at = sizeof(kMark);
    quint32 settingLength = 0;
    if (!takeNumber(bytes, at, settingLength) || settingLength > quint32(kButtonFaceMaxSetting) ||
        bytes.size() - at < qsizetype(settingLength)) {
        return std::nullopt;
    }
    ButtonFace face;
    face.setting = bytes.mid(at, qsizetype(settingLength));
    at += qsizetype(settingLength);
    quint32 width = 0;
    quint32 height = 0;
    if (!takeNumber(bytes, at, width) || !takeNumber(bytes, at, height) || width == 0 || height == 0 ||
        width > quint32(kButtonFaceMaxSide) || height > quint32(kButtonFaceMaxSide) ||
        bytes.size() - at != qsizetype(width) * qsizetype(height) * 4) {
        return std::nullopt;
    }
    face.pixels = QImage(int(width), int(height), QImage::Format_RGB32);
    if (face.pixels.isNull()) {
        return std::nullopt;
    }
    const qsizetype row = qsizetype(width) * 4;
    for (int y = 0; y < int(height); ++y) {
        auto* line = reinterpret_cast<QRgb*>(face.pixels.scanLine(y));
        std::memcpy(line, bytes.constData() + at + y * row, std::size_t(row));
        // The toolkit takes these pixels as opaque, whatever the file says.
        for (int x = 0; x < int(width); ++x) {
            line[x] |= 0xff000000U;
        }
    }
    return face;
}

QByteArray buttonFaceBytes(const ButtonFace& face) {
    const QImage pixels = face.pixels.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull() || pixels.width() > kButtonFaceMaxSide || pixels.height() > kButtonFaceMaxSide ||
        face.setting.size() > kButtonFaceMaxSetting) {
        return {};
    }
    QByteArray bytes(kMark, sizeof(kMark));
    appendNumber(bytes, quint32(face.setting.size()));
    bytes.append(face.setting);
    appendNumber(bytes, quint32(pixels.width()));
    appendNumber(bytes, quint32(pixels.height()));
    const qsizetype row = qsizetype(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y) {
        bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), row);
    }
    return bytes;
}

std::optional<ButtonFace> readButtonFace(const QString& path) {
    const std::optional<QByteArray> bytes = readSmallFile(path);
    return bytes ? buttonFaceFromBytes(*bytes) : std::nullopt;
}

FaceWritten writeButtonFace(const QString& path, const ButtonFace& face) {
    const QByteArray bytes = buttonFaceBytes(face);
    if (bytes.isEmpty()) {
        return FaceWritten::No;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return FaceWritten::No;
    }
    // Written beside the old file and put in its place: a reader finds the old face or the
    // new one, never half of either.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return FaceWritten::No;
    }
    return FaceWritten::Yes;
}

}  // namespace velmira
