#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmira {

// Reads an open file from a given offset onwards in chunks, for checks that walk a file's
// structure without holding all of it.
class FileBytes {
public:
    FileBytes(int descriptor, std::int64_t fileSize) : descriptor_(descriptor), fileSize_(fileSize) {}

    std::int64_t fileSize() const { return fileSize_; }
    // The bytes at offset..offset+count, or false when the file ends before them or a read
    // fails (readFailed() tells which).
    bool read(std::int64_t offset, std::size_t count, unsigned char* into);
    // The byte at offset, or -1 past the end.
    int at(std::int64_t offset);
    bool readFailed() const { return readFailed_; }

private:
    int descriptor_;
    std::int64_t fileSize_;
    std::vector<unsigned char> chunk_;
    std::int64_t chunkStart_ = 0;
    bool readFailed_ = false;
};

}  // namespace velmira
