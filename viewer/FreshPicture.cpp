#include "viewer/FreshPicture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace velmira {

namespace {
constexpr qsizetype kHugePage = qsizetype(2) * 1024 * 1024;
}

QImage freshPicture(QSize size, QImage::Format format) {
    QImage picture(size, format);
    if (picture.isNull() || picture.sizeInBytes() < 4 * kHugePage) {
        return picture;
    }
    // Only whole huge pages inside the buffer; the advice is a hint, and its failure harmless.
    uchar* bits = picture.bits();
    const auto start = reinterpret_cast<std::uintptr_t>(bits);
    const qsizetype lead = qsizetype((kHugePage - start % kHugePage) % kHugePage);
    const qsizetype length = (picture.sizeInBytes() - lead) / kHugePage * kHugePage;
    if (length > 0) {
        ::madvise(bits + lead, std::size_t(length), MADV_HUGEPAGE);
    }
    return picture;
}

}  // namespace velmira
