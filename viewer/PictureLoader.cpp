#include "viewer/PictureLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <limits>

#include "base/Descriptor.h"
#include "base/FileNames.h"
#include "base/SystemErrors.h"
#include "viewer/BitmapDecoder.h"
#include "viewer/FileBytes.h"
#include "viewer/FormatChecks.h"
#include "viewer/GifDecoder.h"
#include "viewer/JpegDecoder.h"

namespace velmira {

namespace {

LoadedPicture failed(LoadFailure failure, QSize size = {}) {
    return {QImage(), failure, size};
}

LoadedPicture openFailed(int error) {
    LoadFailure failure = LoadFailure::ReadError;
    switch (systemFailure(error)) {
        case SystemFailure::Missing:
        case SystemFailure::NotAFolder:
            failure = LoadFailure::Missing;
            break;
        case SystemFailure::NoAccess:
            failure = LoadFailure::NoAccess;
            break;
        default:
            break;
    }
    LoadedPicture refused = failed(failure);
    refused.error = error;
    return refused;
}

bool tooLarge(QSize size, std::int64_t limit) {
    // Four bytes a pixel; a header's two 31-bit sides multiplied by four pass 63 bits.
    return size.isValid() && std::int64_t(size.width()) * size.height() > limit / 4;
}

QImage inShownFormat(QImage picture) {
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (picture.format() == format) {
        return picture;
    }
    return std::move(picture).convertToFormat(format);
}

// The canvas, when given, is what the reader draws into if it has the size and format the
// reader wants.
LoadedPicture readWithQt(int descriptor, std::int64_t limit, QImage canvas = {}) {
    if (::lseek(descriptor, 0, SEEK_SET) != 0) {
        return failed(LoadFailure::ReadError);
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return failed(LoadFailure::ReadError);
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return failed(LoadFailure::NotAPicture);
    }
    const QSize size = reader.size();
    if (tooLarge(size, limit)) {
        return failed(LoadFailure::TooLarge, size);
    }
    QImage picture = std::move(canvas);
    if (!reader.read(&picture)) {
        picture = QImage();
    }
    if (picture.isNull()) {
        switch (reader.error()) {
            case QImageReader::UnsupportedFormatError:
                return failed(LoadFailure::NotAPicture, size);
            case QImageReader::DeviceError:
                return failed(LoadFailure::ReadError, size);
            default:
                return failed(LoadFailure::Damaged, size);
        }
    }
    if (tooLarge(picture.size(), limit)) {
        return failed(LoadFailure::TooLarge, picture.size());
    }
    return {inShownFormat(std::move(picture)), LoadFailure::None, size};
}

}  // namespace

std::int64_t allocationLimitBytes() {
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? std::int64_t(megabytes) * 1024 * 1024
                         : std::numeric_limits<std::int64_t>::max() / 8;
}

LoadedPicture loadPicture(const QString& fullName, QImage recycled) {
    const QByteArray bytes = encodeFileName(fullName);
    // Not blocking: a pipe or a device under a picture's name must not hang the window.
    const Descriptor file(::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        return openFailed(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return failed(LoadFailure::ReadError);
    }
    if (!S_ISREG(status.st_mode)) {
        return failed(LoadFailure::NotAFile);
    }
    const std::int64_t limit = allocationLimitBytes();

    FileBytes content(file.get(), status.st_size);
    unsigned char head[4] = {};
    const std::size_t headSize = std::size_t(std::min<std::int64_t>(status.st_size, 4));
    if (!content.read(0, headSize, head)) {
        return failed(LoadFailure::ReadError);
    }
    if (looksLikeJpeg(head, headSize)) {
        return decodeJpeg(file.get(), limit, std::move(recycled));
    } else if (headSize >= 2 && head[0] == 'B' && head[1] == 'M') {
        BitmapHeader header;
        const LoadFailure failure = checkBitmap(content, header);
        // The size is what stops any decoder first, whatever else is wrong with the file.
        if (tooLarge(header.size, limit)) {
            return failed(LoadFailure::TooLarge, header.size);
        }
        if (failure != LoadFailure::None) {
            return failed(failure, header.size);
        }
        if (plainRowsBitmap(header)) {
            return decodeBitmapRows(content, header, std::move(recycled));
        }
        if (header.runLength) {
            // Run-length data may skip pixels (a jump, an early end of a line or of the
            // picture), which the reader leaves as the fresh memory had them: show them as
            // palette entry 0 instead of whatever that memory held before.
            recycled = QImage();
            QImage canvas(header.size, QImage::Format_Indexed8);
            if (canvas.isNull()) {
                return failed(LoadFailure::TooLarge, header.size);
            }
            canvas.fill(0);
            return readWithQt(file.get(), limit, std::move(canvas));
        }
    } else if (headSize >= 3 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F') {
        unsigned char header[10];
        if (!content.read(0, sizeof header, header)) {
            return failed(content.readFailed() ? LoadFailure::ReadError : LoadFailure::Truncated);
        }
        // The logical screen is what a decoder allocates.
        const QSize screen(header[6] | (header[7] << 8), header[8] | (header[9] << 8));
        if (tooLarge(screen, limit)) {
            return failed(LoadFailure::TooLarge, screen);
        }
        if (std::optional<LoadedPicture> picture = decodeGif(file.get(), std::move(recycled))) {
            return std::move(*picture);
        }
        // The general decoder shows a GIF that ends early as far as it got: its blocks are
        // checked first.
        QSize checked;
        if (const LoadFailure failure = checkGif(content, checked); failure != LoadFailure::None) {
            return failed(failure, checked);
        }
    } else if (const QSize size = pngFamilySize(content); tooLarge(size, limit)) {
        return failed(LoadFailure::TooLarge, size);
    }
    recycled = QImage();
    return readWithQt(file.get(), limit);
}

}  // namespace velmira
