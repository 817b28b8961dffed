/*
 * Turns the errno of a failed read into a reason for the user in two steps: systemFailure groups
 * error numbers by meaning, and systemReason chooses words for the group and the kind of thing
 * read. Neither reads the global errno, so the caller must save it before another call can
 * overwrite it.
 */
#include "base/SystemErrors.h"

#include <cerrno>
#include <cstring>

#include "base/Messages.h"

namespace velmira {

SystemFailure systemFailure(int error) {
    switch (error) {
        case ENOENT:
            return SystemFailure::Missing;
        case ENOTDIR:
            return SystemFailure::NotAFolder;
        case EACCES:
        case EPERM:
            return SystemFailure::NoAccess;
        case ELOOP:
            return SystemFailure::LinkLoop;
        case ENAMETOOLONG:
            return SystemFailure::NameTooLong;
        case ENOMEDIUM:
            return SystemFailure::NoMedium;
        // A stale network handle and a connection that timed out differ for the system, but the
        // user gets one reason for all five.
        case ENOTCONN:
        case ESTALE:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ETIMEDOUT:
            return SystemFailure::Unreachable;
        case EIO:
            return SystemFailure::InputOutput;
        // Zero and any number not listed land here, so systemReason still has something to show.
        default:
            return SystemFailure::Other;
    }
}

QString systemReason(int error, ReadTarget target) {
    const bool folder = target == ReadTarget::Folder;
    switch (systemFailure(error)) {
        case SystemFailure::Missing:
            return folder ? messages::folderMissing() : messages::pictureMissing();
        case SystemFailure::NotAFolder:
            // Opening a file, ENOTDIR means a folder on its way is a file: the file is not there.
            return folder ? messages::notAFolder() : messages::pictureMissing();
        case SystemFailure::NoAccess:
            return folder ? messages::accessDenied() : messages::pictureNoAccess();
        case SystemFailure::LinkLoop:
            return messages::linkLoop();
        case SystemFailure::NameTooLong:
            return messages::nameTooLong();
        case SystemFailure::NoMedium:
            return messages::noMedium();
        case SystemFailure::Unreachable:
            return messages::volumeUnreachable();
        case SystemFailure::InputOutput:
            return messages::inputOutputError();
        case SystemFailure::Other:
            break;
    }
    // strerror answers in the locale's encoding, hence fromLocal8Bit.
    return messages::otherFailure(error, QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace velmira
