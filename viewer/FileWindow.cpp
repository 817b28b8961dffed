/*
 * Serves a file descriptor to Qt readers as a read-only device ending at the smaller of file size
 * and set length, with flags that tell a cancel, a read error and a stop at the length apart.
 */
#include "viewer/FileWindow.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmira {

FileWindow::FileWindow(int descriptor, std::int64_t fileSize, std::int64_t length, const CancelFlag* cancel)
    : descriptor_(descriptor), fileSize_(fileSize), length_(length), cancel_(cancel) {
    // Unbuffered, so that the device's position is the file's.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 FileWindow::size() const {
    return std::min(fileSize_, length_);
}

bool FileWindow::seek(qint64 position) {
    if (!QIODevice::seek(position)) {
        return false;
    }
    // readData passes this to pread, so the descriptor's own position is neither used nor moved.
    offset_ = position;
    return true;
}

qint64 FileWindow::readData(char* data, qint64 maximum) {
    if (cancelled(cancel_)) {
        sawCancel_ = true;
        return -1;
    }
    const std::int64_t end = size();
    if (offset_ >= end) {
        // Once set it stays set. Reaching the file's real end does not raise it.
        stoppedShort_ = stoppedShort_ || fileSize_ > length_;
        return 0;
    }
    ssize_t got;
    do {
        got = ::pread(descriptor_, data, std::size_t(std::min<std::int64_t>(maximum, end - offset_)),
                      off_t(offset_));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        readFailed_ = true;
        return -1;
    }
    offset_ += got;
    return got;
}

}  // namespace velmira
