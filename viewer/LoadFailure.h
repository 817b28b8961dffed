#pragma once

#include <QImage>
#include <QSize>

namespace velmira {

// Why a picture could not be shown.
enum class LoadFailure {
    None,
    NoSelection,  // no entry of the file list is selected
    Missing,      // the file is not there (any more)
    NoAccess,     // the file may not be read
    NotAFile,     // a folder, a device or a pipe
    ReadError,    // reading failed part way
    NotAPicture,  // no known picture format
    Damaged,      // the data contradicts itself
    Truncated,    // the file ends before the picture does
    TooLarge,     // decoding would take more memory than the allocation limit allows
    TooComplex,   // decoding would take far more work than any real picture of its size
};

// A loaded picture, or why there is none. The size is known whenever the header could be read;
// the error is the errno when the file could not be opened, and 0 otherwise.
struct LoadedPicture {
    QImage picture;
    LoadFailure failure = LoadFailure::None;
    QSize size;
    int error = 0;
};

}  // namespace velmira
