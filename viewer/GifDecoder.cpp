/*
 * Decodes a GIF's first picture by pulling records from giflib, which gets its bytes through
 * readInput. decodeGif walks the extensions up to the first image descriptor, builds a 256-entry
 * palette and turns each line of indices into 32-bit pixels. Input carries the buffer and, because
 * giflib reports just success or failure, also remembers whether the file ended or a read failed.
 * Up to the palette, whatever giflib refuses or the code doesn't handle gives an empty optional;
 * after that, problems come back as a LoadedPicture with a failure.
 */
#include "viewer/GifDecoder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "viewer/FreshPicture.h"

namespace velmira {

namespace {

constexpr std::size_t kReadChunk = std::size_t(256) * 1024;

// giflib asks for a few bytes at a time; the file is read in large pieces under it.
struct Input {
    // Borrowed: neither Input nor GifCloser closes it.
    int descriptor = -1;
    std::vector<GifByteType> buffer;
    // Bytes from at up to end are read but not yet handed out; when the two are equal the buffer
    // is spent.
    std::size_t at = 0;
    std::size_t end = 0;
    bool ended = false;  // the file ran out (or a read failed) under the decoder
    bool readFailed = false;
};

// Fills the request completely unless the file ends or a read fails. giflib takes a shorter count
// as an error, so the two flags set here are the one record of the cause.
int readInput(GifFileType* gif, GifByteType* into, int count) {
    auto& input = *static_cast<Input*>(gif->UserData);
    int done = 0;
    while (done < count) {
        if (input.at == input.end) {
            ssize_t got;
            do {
                got = ::read(input.descriptor, input.buffer.data(), input.buffer.size());
            } while (got < 0 && errno == EINTR);
            if (got <= 0) {
                input.ended = true;
                // ended is set for a failed read as well, so readFailed has to be looked at first.
                input.readFailed = got < 0;
                break;
            }
            input.at = 0;
            input.end = std::size_t(got);
        }
        const std::size_t step = std::min(std::size_t(count - done), input.end - input.at);
        std::memcpy(into + done, input.buffer.data() + input.at, step);
        input.at += step;
        done += int(step);
    }
    return done;
}

// Closes the giflib handle on every way out of decodeGif. A null handle, left by a failed open, is
// skipped.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        if (gif) {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
};

// The transparent colour a graphic control block sets, or -1.
int transparentIndex(const GifByteType* block) {
    // An extension block starts with its length, and the data follows from block + 1. giflib
    // itself sets TransparentColor to -1 when the block names none.
    GraphicsControlBlock control{};
    if (block && block[0] >= 4 && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        return control.TransparentColor;
    }
    return -1;
}

// The rows of an interlaced picture arrive in four passes.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass]) {
            order.push_back(y);
        }
    }
    return order;
}

}  // namespace

// Reads from the descriptor's shared position, hence the seek to the start, and leaves that
// position moved. Pixels are written only once the frame is known to cover the whole screen, so
// nothing has to be cleared first, even in recycled memory.
std::optional<LoadedPicture> decodeGif(int descriptor, QImage recycled, const CancelFlag* cancel) {
    if (::lseek(descriptor, 0, SEEK_SET) != 0) {
        return LoadedPicture{QImage(), LoadFailure::ReadError, {}};
    }
    Input input;
    input.descriptor = descriptor;
    input.buffer.resize(kReadChunk);
    int error = 0;
    // Declared after input, so it is destroyed first: giflib holds a pointer to input until it is
    // closed.
    const GifCloser file{DGifOpen(&input, readInput, &error)};
    GifFileType* gif = file.gif;
    if (!gif) {
        return std::nullopt;
    }
    const QSize screen(gif->SWidth, gif->SHeight);
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK) {
            return std::nullopt;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                return std::nullopt;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE) {
                // A later control block replaces an earlier one, also when it sets no transparent
                // colour and so brings back -1.
                transparent = transparentIndex(block);
            }
            // The extension's remaining sub-blocks must be read to the end, where giflib sets
            // block to null; otherwise the next record type would be read from the middle of this
            // data.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    return std::nullopt;
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            // Reached, for instance, when the trailer comes before any picture.
            return std::nullopt;
        }
        break;
    }
    if (DGifGetImageDesc(gif) != GIF_OK) {
        return std::nullopt;
    }
    const GifImageDesc& frame = gif->Image;
    // A table of the picture's own goes before the file's; either pointer may be null.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // isEmpty is needed besides the comparison, as a 0 by 0 frame would equal a 0 by 0 screen.
    if (frame.Left != 0 || frame.Top != 0 || QSize(frame.Width, frame.Height) != screen || screen.isEmpty() ||
        !colours || colours->ColorCount <= 0) {
        return std::nullopt;
    }

    // Indices past the table show black.
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    for (int i = 0; i < std::min(colours->ColorCount, 256); ++i) {
        const GifColorType& colour = colours->Colors[i];
        palette[std::size_t(i)] = qRgb(colour.Red, colour.Green, colour.Blue);
    }
    QImage::Format format = QImage::Format_RGB32;
    if (transparent >= 0 && transparent < 256) {
        // 0 is full transparency in premultiplied form, where the colour parts must be 0 as well.
        // The index may lie past the colour table, since the palette always has 256 entries.
        palette[std::size_t(transparent)] = 0;
        format = QImage::Format_ARGB32_Premultiplied;
    }
    QImage picture;
    // Without isDetached, scanLine would copy the shared pixels first, and nothing would be gained
    // by reusing them.
    if (recycled.size() == screen && recycled.format() == format && recycled.isDetached()) {
        picture = std::move(recycled);
    } else {
        // Lets go of the old picture before the new one is allocated, so that this function
        // doesn't hold both at once.
        recycled = QImage();
        picture = freshPicture(screen, format);
    }
    if (picture.isNull()) {
        return LoadedPicture{QImage(), LoadFailure::OutOfMemory, screen};
    }
    std::vector<GifPixelType> line(std::size_t(screen.width()));
    int rowsDone = 0;
    for (const int y : rowOrder(screen.height(), frame.Interlace)) {
        // Looked at every 64 rows, which keeps the check cheap.
        if (++rowsDone % 64 == 0 && cancelled(cancel)) {
            return LoadedPicture{QImage(), LoadFailure::Cancelled, screen};
        }
        // giflib unpacks lines strictly in file order, so the loop follows that order and y says
        // where each line goes.
        if (DGifGetLine(gif, line.data(), screen.width()) != GIF_OK) {
            // A failure with neither flag set means the bytes were there but didn't decode, hence
            // Damaged.
            const LoadFailure failure = input.readFailed ? LoadFailure::ReadError
                                        : input.ended    ? LoadFailure::Truncated
                                                         : LoadFailure::Damaged;
            return LoadedPicture{QImage(), failure, screen};
        }
        auto* target = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            // An index is one byte, so it can't pass the end of the 256-entry palette.
            target[x] = palette[line[std::size_t(x)]];
        }
    }
    return LoadedPicture{std::move(picture), LoadFailure::None, screen};
}

}  // namespace velmira
