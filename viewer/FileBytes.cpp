/*
 * Reads an open descriptor by position: read() fills the caller's buffer straight from the file,
 * and at() serves single bytes from a cached chunk that it refills through read(). Both rest on
 * pread, so the descriptor's own position does not move.
 */
#include "viewer/FileBytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmira {

namespace {
constexpr std::size_t kChunk = std::size_t(64) * 1024;
}

bool FileBytes::read(std::int64_t offset, std::size_t count, unsigned char* into) {
    // Compared with what is left after offset, so that no sum can overflow.
    if (offset < 0 || offset > fileSize_ || std::int64_t(count) > fileSize_ - offset) {
        return false;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(descriptor_, into + done, count - done, off_t(offset + std::int64_t(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            readFailed_ = got < 0;
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

int FileBytes::at(std::int64_t offset) {
    if (offset < 0 || offset >= fileSize_) {
        return -1;
    }
    if (chunk_.empty() || offset < chunkStart_ || offset >= chunkStart_ + std::int64_t(chunk_.size())) {
        const std::size_t length =
            std::size_t(std::min<std::int64_t>(std::int64_t(kChunk), fileSize_ - offset));
        chunk_.resize(length);
        chunkStart_ = offset;
        if (!read(offset, length, chunk_.data())) {
            // The chunk was already resized for the new offset; left in place, its bytes would
            // later be served as file data.
            chunk_.clear();
            return -1;
        }
    }
    return chunk_[std::size_t(offset - chunkStart_)];
}

}  // namespace velmira
