// Arbitrary bytes through the viewer's picture loading, with the window's allocation limit:
// the loader must come back with a picture or with a reason, never both and never neither,
// and never with a picture beyond the limit. Run it with -malloc_limit_mb and -rss_limit_mb
// (see tests/fuzz/CMakeLists.txt) so that any allocation past the limit stops the run too.

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImageReader>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/DecoderChatter.h"
#include "viewer/PictureLoader.h"

namespace {

std::string& pictureFile() {
    static std::string path;
    return path;
}

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(pictureFile()).parent_path(), ignored);
}

[[noreturn]] void fail(const char* what, const velmira::LoadedPicture& loaded) {
    std::fprintf(stderr, "%s: failure %d, picture %dx%d, size %dx%d\n", what, int(loaded.failure),
                 loaded.picture.width(), loaded.picture.height(), loaded.size.width(), loaded.size.height());
    std::abort();
}

void check(const velmira::LoadedPicture& loaded) {
    using velmira::LoadFailure;
    const bool shown = loaded.failure == LoadFailure::None;
    if (shown == loaded.picture.isNull()) {
        fail("a picture and a reason, or neither", loaded);
    }
    switch (loaded.failure) {
        case LoadFailure::None:
        case LoadFailure::NotAPicture:
        case LoadFailure::Damaged:
        case LoadFailure::Truncated:
        case LoadFailure::TooLarge:
        case LoadFailure::TooComplex:
        case LoadFailure::FileTooLarge:
        case LoadFailure::OutOfMemory:
            break;
        default:
            fail("a reason a regular file that reads cannot give", loaded);
    }
    if (shown) {
        const QImage::Format format = loaded.picture.format();
        if (format != QImage::Format_RGB888 && format != QImage::Format_RGB32 &&
            format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_Grayscale8) {
            fail("a picture in a format the picture box does not show", loaded);
        }
        if (std::int64_t(loaded.picture.width()) * loaded.picture.height() * 4 >
            velmira::allocationLimitBytes()) {
            fail("a picture beyond the allocation limit", loaded);
        }
    }
}

// The pixels row by row, without the padding at the end of each row, which no one writes.
std::size_t digestOf(const QImage& picture) {
    std::size_t digest = 0;
    const std::size_t rowBytes = std::size_t(picture.width()) * std::size_t(picture.depth()) / 8;
    for (int y = 0; y < picture.height(); ++y) {
        digest = qHashBits(picture.constScanLine(y), rowBytes, digest);
    }
    return digest;
}

bool writeWhole(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // libpng and Qt's image handlers would speak about nearly every input.
    static const velmira::test::QuietDecoderChatter quiet;
    static QCoreApplication application(*argc, *argv);
    QImageReader::setAllocationLimit(1024);  // as the window sets it
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/velmira-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    pictureFile() = pattern + "/picture";
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velmira::LoadFailure;
    const int descriptor = ::open(pictureFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0 || !writeWhole(descriptor, data, size) || ::close(descriptor) != 0) {
        std::perror("writing the picture file");
        std::abort();
    }

    velmira::LoadedPicture loaded = velmira::loadPicture(QString::fromStdString(pictureFile()));
    check(loaded);
    // A second click on the same file, the shown picture lending its memory as the viewer
    // lends it, must give the same outcome.
    const LoadFailure failure = loaded.failure;
    const QSize shownSize = loaded.picture.size();
    const QImage::Format format = loaded.picture.format();
    const std::size_t digest = digestOf(loaded.picture);
    const velmira::LoadedPicture again =
        velmira::loadPicture(QString::fromStdString(pictureFile()), std::move(loaded.picture));
    check(again);
    if (again.failure != failure || again.picture.size() != shownSize || again.picture.format() != format ||
        digestOf(again.picture) != digest) {
        fail("a second load into the first one's memory differs", again);
    }
    return 0;
}
