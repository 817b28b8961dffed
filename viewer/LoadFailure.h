#pragma once

#include <QImage>
#include <QSize>
#include <atomic>
#include <cstdint>

namespace velmira {

// Why a picture could not be shown.
enum class LoadFailure {
    None,
    NoSelection,   // no entry of the file list is selected
    Missing,       // the file is not there (any more)
    NoAccess,      // the file may not be read
    NotAFile,      // a folder, a device or a pipe
    ReadError,     // reading failed part way
    NotAPicture,   // no known picture format
    Damaged,       // the data contradicts itself
    Truncated,     // the file ends before the picture does
    TooLarge,      // decoding would take more memory than the allocation limit allows
    TooComplex,    // decoding would take far more work than any real picture of its size
    FileTooLarge,  // the file is far larger than anything its picture can use
    OutOfMemory,   // the system gave no memory for a picture within the budget
    Cancelled,     // a newer click took the load's place
};

// Raised by the window when a newer click supersedes a load; the decoders look at it between
// rows and reads, and give up with Cancelled.
using CancelFlag = std::atomic<bool>;

inline bool cancelled(const CancelFlag* flag) {
    return flag && flag->load(std::memory_order_relaxed);
}

// A loaded picture, or why there is none. The size is known whenever the header could be read;
// the error is the errno when the file could not be opened, and 0 otherwise. A picture refused
// as TooLarge says how many bytes it would have needed at its peak, when that is known.
struct LoadedPicture {
    QImage picture;
    LoadFailure failure = LoadFailure::None;
    QSize size;
    int error = 0;
    std::int64_t neededBytes = 0;
};

}  // namespace velmira
