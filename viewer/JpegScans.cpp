#include "viewer/JpegScans.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmira {

namespace {

constexpr std::size_t kChunk = std::size_t(1024) * 1024;

// The file read forwards in large pieces; byte-wise access stays cheap.
class ForwardReader {
public:
    ForwardReader(int descriptor, std::int64_t fileSize) : descriptor_(descriptor), fileSize_(fileSize) {
        buffer_.resize(kChunk);
    }

    // The byte at the reading place, or -1 at the end of the file (or a read that fails).
    int next() {
        if (at_ == end_ && !refill()) {
            return -1;
        }
        return buffer_[at_++];
    }
    // Moves on to the next 0xFF byte; false at the end of the file.
    bool skipToMarkerByte() {
        for (;;) {
            const auto* start = buffer_.data() + at_;
            const void* found = std::memchr(start, 0xFF, end_ - at_);
            if (found) {
                at_ = std::size_t(static_cast<const unsigned char*>(found) - buffer_.data());
                return true;
            }
            at_ = end_;
            if (!refill()) {
                return false;
            }
        }
    }
    void skip(std::int64_t count) {
        const std::int64_t inBuffer = std::int64_t(end_ - at_);
        if (count <= inBuffer) {
            at_ += std::size_t(count);
            return;
        }
        offset_ += count - inBuffer;
        at_ = end_ = 0;
    }

private:
    bool refill() {
        if (offset_ >= fileSize_) {
            return false;
        }
        ssize_t got;
        do {
            got = ::pread(descriptor_, buffer_.data(), buffer_.size(), off_t(offset_));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            offset_ = fileSize_;
            return false;
        }
        offset_ += got;
        at_ = 0;
        end_ = std::size_t(got);
        return true;
    }

    int descriptor_;
    std::int64_t fileSize_;
    std::int64_t offset_ = 0;
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

bool standalone(int marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

}  // namespace

JpegScanWork countJpegScans(int descriptor, std::int64_t fileSize,
                            const std::vector<JpegComponent>& components, int stopAtScans,
                            std::int64_t stopAtBlocks) {
    JpegScanWork work;
    ForwardReader file(descriptor, fileSize);
    file.skip(2);  // the start of image
    while (work.scans <= stopAtScans && work.blocks <= stopAtBlocks && file.skipToMarkerByte()) {
        file.next();
        int marker = file.next();
        while (marker == 0xFF) {
            marker = file.next();  // fill bytes
        }
        if (marker < 0 || marker == 0xD9) {
            break;  // the end of the file or of the picture
        }
        if (marker == 0x00 || standalone(marker)) {
            continue;  // a stuffed byte or a restart inside entropy-coded data
        }
        const int high = file.next();
        const int low = file.next();
        if (low < 0) {
            break;
        }
        const int length = (high << 8) | low;
        if (length < 2) {
            continue;  // the decoder refuses this; the count is moot
        }
        if (marker != 0xDA) {
            file.skip(length - 2);
            continue;
        }
        ++work.scans;
        const int count = file.next();
        int read = 1;
        for (int i = 0; i < count && read + 2 <= length - 2; ++i, read += 2) {
            const int id = file.next();
            file.next();  // the table selectors
            for (const JpegComponent& component : components) {
                if (component.id == id) {
                    work.blocks += component.blocks;
                    break;
                }
            }
        }
        if (length - 2 > read) {
            file.skip(length - 2 - read);
        }
    }
    return work;
}

}  // namespace velmira
