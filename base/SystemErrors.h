#pragma once

#include <QString>

namespace velmira {

// What a failed system call's errno means to the user. The folder browsers, the player's look at
// a file before opening it and the picture loader all take their reasons from here, so the same
// failure reads the same everywhere.
enum class SystemFailure {
    Missing,      // ENOENT
    NotAFolder,   // ENOTDIR: the path, or a folder on the way to it, is a file
    NoAccess,     // EACCES, EPERM
    LinkLoop,     // ELOOP
    NameTooLong,  // ENAMETOOLONG
    NoMedium,     // ENOMEDIUM
    Unreachable,  // a network volume that does not answer
    InputOutput,  // EIO
    Other,
};

SystemFailure systemFailure(int error);

// What was being read. The reasons are the same for both; only the words for a thing that is not
// there, or may not be read, name what it is.
enum class ReadTarget { Folder, File };

// Why reading failed, in Japanese, from the errno of the failure. An errno without words of its
// own shows its number, never the system's own text.
QString systemReason(int error, ReadTarget target);

}  // namespace velmira
