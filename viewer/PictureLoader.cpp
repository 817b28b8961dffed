#include "viewer/PictureLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImageIOHandler>
#include <QImageReader>
#include <cerrno>
#include <limits>

#include "base/Descriptor.h"
#include "base/FileNames.h"
#include "base/SystemErrors.h"
#include "viewer/BitmapDecoder.h"
#include "viewer/FileBytes.h"
#include "viewer/FileWindow.h"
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
std::int64_t pixelsOf(QSize size) {
    return size.isValid() ? std::int64_t(size.width()) * size.height() : 0;
}
// The bytes of a picture of that size at so many bytes a pixel; a header's two 31-bit sides
// may pass 63 bits once multiplied, so the count stops at the largest it can hold.
std::int64_t bytesOf(QSize size, int bytesPerPixel) {
    const std::int64_t pixels = pixelsOf(size);
    return pixels > std::numeric_limits<std::int64_t>::max() / bytesPerPixel
               ? std::numeric_limits<std::int64_t>::max()
               : pixels * bytesPerPixel;
}

// Refused for its size, with what it would have needed.
LoadedPicture refused(QSize size, std::int64_t needed) {
    LoadedPicture picture = failed(LoadFailure::TooLarge, size);
    picture.neededBytes = needed;
    return picture;
}

bool tooLarge(QSize size, std::int64_t limit) {
    // Four bytes a pixel; a header's two 31-bit sides multiplied by four pass 63 bits.
    return size.isValid() && pixelsOf(size) > limit / 4;
}

// The most of a file that a picture of this size can use: its pixels at eight bytes (sixteen
// bits a channel, uncompressed) and room for what rides along (colour profile, metadata).
std::int64_t fileUseBound(QSize size) {
    const std::int64_t room = std::int64_t(64) * 1024 * 1024;
    const std::int64_t pixels = bytesOf(size, 8);
    return pixels > std::numeric_limits<std::int64_t>::max() - room ? pixels : pixels + room;
}

int bytesPerPixel(QImage::Format format) {
    if (format == QImage::Format_Invalid) {
        return 4;
    }
    return std::max(1, int(QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
}

bool grey(QImage::Format format) {
    return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
}

// Grey pictures show in one byte a pixel; the rest in four, with alpha where they have it.
QImage::Format shownFormat(QImage::Format decoded, bool alpha) {
    if (grey(decoded)) {
        return QImage::Format_Grayscale8;
    }
    return alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// What a general reader holds at once for a picture: the decoded picture in the format it
// decodes to (eight bytes a pixel for sixteen bits a channel), a turned copy when it turns by
// a quarter, and the converted copy when the conversion cannot be done in place.
std::int64_t qtPeakBytes(QSize size, QImage::Format decoded, bool turns) {
    const int decodedBytes = bytesPerPixel(decoded);
    const QImage::Format shown = shownFormat(decoded, true);
    const int shownBytes = bytesPerPixel(shown);
    int perPixel = decodedBytes;
    if (turns) {
        perPixel += decodedBytes;
    }
    if (decoded != shown && !(decodedBytes == 4 && shownBytes == 4)) {
        perPixel += shownBytes;
    }
    return bytesOf(size, perPixel);
}

// Why a general reader gave no picture.
LoadFailure qtFailure(const QImageReader& reader, const FileWindow& device, QSize size,
                      QImage::Format decoded) {
    if (device.sawCancel()) {
        return LoadFailure::Cancelled;
    }
    if (device.readFailed()) {
        return LoadFailure::ReadError;
    }
    if (device.stoppedShort()) {
        return LoadFailure::FileTooLarge;
    }
    switch (reader.error()) {
        case QImageReader::UnsupportedFormatError:
            return LoadFailure::NotAPicture;
        case QImageReader::DeviceError:
            return LoadFailure::ReadError;
        default:
            break;
    }
    // The readers say a picture is damaged when they could not get its memory: ask for it
    // once more to tell the two apart.
    const QImage::Format format = decoded == QImage::Format_Invalid ? QImage::Format_RGB32 : decoded;
    if (size.isValid() && QImage(size, format).isNull()) {
        return LoadFailure::OutOfMemory;
    }
    return LoadFailure::Damaged;
}

// The canvas, when given, is what the reader draws into if it has the size and format the
// reader wants. A size known from the header bounds how much of the file the reader sees.
LoadedPicture readWithQt(int descriptor, std::int64_t fileSize, std::int64_t limit, const CancelFlag* cancel,
                         QSize knownSize = {}, QImage canvas = {}) {
    const std::int64_t seen = knownSize.isValid() ? fileUseBound(knownSize) : 2 * limit + fileUseBound({});
    FileWindow file(descriptor, fileSize, seen, cancel);
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return failed(file.sawCancel() ? LoadFailure::Cancelled : LoadFailure::NotAPicture);
    }
    const QSize size = reader.size();
    if (size.isValid()) {
        file.setLength(fileUseBound(size));
    }
    if (tooLarge(size, limit)) {
        return refused(size, bytesOf(size, 4));
    }
    const QImage::Format decoded = reader.imageFormat();
    const bool turns = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (const std::int64_t peak = qtPeakBytes(size, decoded, turns); peak > limit) {
        return refused(size, peak);
    }
    QImage picture = std::move(canvas);
    if (!reader.read(&picture)) {
        picture = QImage();
    }
    if (picture.isNull()) {
        return failed(qtFailure(reader, file, size, decoded), size);
    }
    if (tooLarge(picture.size(), limit)) {
        return refused(picture.size(), bytesOf(picture.size(), 4));
    }
    const QImage::Format format = shownFormat(picture.format(), picture.hasAlphaChannel());
    if (picture.format() != format) {
        picture = std::move(picture).convertToFormat(format);
        if (picture.isNull()) {
            return failed(LoadFailure::OutOfMemory, size);
        }
    }
    return {std::move(picture), LoadFailure::None, size};
}

}  // namespace

std::int64_t allocationLimitBytes() {
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? std::int64_t(megabytes) * 1024 * 1024
                         : std::numeric_limits<std::int64_t>::max() / 8;
}

LoadedPicture loadPicture(const QString& fullName, QImage recycled, LoadOptions options) {
    const CancelFlag* cancel = options.cancel;
    const QByteArray bytes = encodeFileName(fullName);
    // Not blocking: a pipe or a device under a picture's name must not hang the load.
    const Descriptor file(openWithoutWaiting(bytes.constData()));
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
    const std::int64_t limit = options.budget >= 0 ? options.budget : allocationLimitBytes();
    const std::int64_t fileSize = status.st_size;

    FileBytes content(file.get(), fileSize);
    unsigned char head[4] = {};
    const std::size_t headSize = std::size_t(std::min<std::int64_t>(fileSize, 4));
    if (!content.read(0, headSize, head)) {
        return failed(LoadFailure::ReadError);
    }
    if (looksLikeJpeg(head, headSize)) {
        return decodeJpeg(file.get(), limit, std::move(recycled), cancel);
    } else if (headSize >= 2 && head[0] == 'B' && head[1] == 'M') {
        BitmapHeader header;
        const LoadFailure failure = checkBitmap(content, header);
        // The size is what stops any decoder first, whatever else is wrong with the file.
        if (tooLarge(header.size, limit)) {
            return refused(header.size, bytesOf(header.size, 4));
        }
        if (failure != LoadFailure::None) {
            return failed(failure, header.size);
        }
        if (plainRowsBitmap(header)) {
            return decodeBitmapRows(content, header, std::move(recycled), cancel);
        }
        if (header.runLength) {
            // Run-length data may skip pixels (a jump, an early end of a line or of the
            // picture), which the reader leaves as the fresh memory had them: show them as
            // palette entry 0 instead of whatever that memory held before. The palette
            // picture and its 32-bit copy live side by side.
            recycled = QImage();
            if (bytesOf(header.size, 5) > limit) {
                return refused(header.size, bytesOf(header.size, 5));
            }
            QImage canvas(header.size, QImage::Format_Indexed8);
            if (canvas.isNull()) {
                return failed(LoadFailure::OutOfMemory, header.size);
            }
            canvas.fill(0);
            return readWithQt(file.get(), fileSize, limit, cancel, header.size, std::move(canvas));
        }
        recycled = QImage();
        return readWithQt(file.get(), fileSize, limit, cancel, header.size);
    } else if (headSize >= 3 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F') {
        unsigned char header[10];
        if (!content.read(0, sizeof header, header)) {
            return failed(content.readFailed() ? LoadFailure::ReadError : LoadFailure::Truncated);
        }
        // The logical screen is what a decoder allocates.
        const QSize screen(header[6] | (header[7] << 8), header[8] | (header[9] << 8));
        if (tooLarge(screen, limit)) {
            return refused(screen, bytesOf(screen, 4));
        }
        if (std::optional<LoadedPicture> picture = decodeGif(file.get(), std::move(recycled), cancel)) {
            return std::move(*picture);
        }
        // The general decoder shows a GIF that ends early as far as it got: its blocks are
        // checked first.
        QSize checked;
        if (const LoadFailure failure = checkGif(content, checked); failure != LoadFailure::None) {
            return failed(failure, checked);
        }
        return readWithQt(file.get(), fileSize, limit, cancel);
    } else if (const QSize size = pngFamilySize(content); size.isValid()) {
        if (tooLarge(size, limit)) {
            return refused(size, bytesOf(size, 4));
        }
        recycled = QImage();
        return readWithQt(file.get(), fileSize, limit, cancel, size);
    } else if (const QSize canvas = webpSize(content); canvas.isValid()) {
        // The WebP reader takes in the whole file before it looks at the picture.
        if (fileSize > fileUseBound(canvas)) {
            return failed(LoadFailure::FileTooLarge, canvas);
        }
        if (tooLarge(canvas, limit)) {
            return refused(canvas, bytesOf(canvas, 4));
        }
        recycled = QImage();
        return readWithQt(file.get(), fileSize, limit, cancel, canvas);
    }
    recycled = QImage();
    return readWithQt(file.get(), fileSize, limit, cancel);
}

}  // namespace velmira
