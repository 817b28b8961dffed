/*
 * Turns an errno value into the Japanese reason shown to the user, in two stages. systemFailure
 * sorts the number into a category, and systemReason words that category, passing the number on to
 * otherReason when the category is Other. The number always comes in as an argument and nothing is
 * stored, so a caller has to save errno before another call overwrites it.
 */
#include "base/SystemErrors.h"

#include <cerrno>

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
        case ENOTCONN:
        case ESTALE:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ETIMEDOUT:
        case ECONNREFUSED:
        case ECONNRESET:
        case ECONNABORTED:
        case ENETDOWN:
        case ENETUNREACH:
        case ENETRESET:
        case ENOLINK:
        case EREMOTEIO:
        case ECOMM:
            return SystemFailure::Unreachable;
        case EIO:
        case EBADMSG:
            return SystemFailure::InputOutput;
        // Other also takes in errors that have words of their own: EMFILE lands here, and
        // otherReason then gives it tooManyOpenFiles.
        default:
            return SystemFailure::Other;
    }
}

namespace {

// The words for the errors that need no distinction between a folder and a file. The system's
// own text is English, or in whatever language the machine speaks: the user reads Japanese, and
// only an error nobody foresaw shows its number.
QString otherReason(int error) {
    // Only numbers that systemFailure leaves as Other arrive here, so a case added for, say,
    // ESTALE would never be reached.
    switch (error) {
        case EMFILE:
            return messages::tooManyOpenFiles();
        case ENFILE:
            return messages::systemOutOfFiles();
        case ENXIO:
        case ENODEV:
            return messages::noSuchDevice();
        case EOVERFLOW:
        case EFBIG:
            return messages::fileTooLarge();
        case ETXTBSY:
        case EBUSY:
            return messages::fileBusy();
        case EROFS:
            return messages::readOnlyVolume();
        case ENOSPC:
        case EDQUOT:
            return messages::volumeFull();
        case ENOMEM:
            return messages::outOfMemory();
        // On Linux EWOULDBLOCK is the same number as EAGAIN, so listing it too would be a
        // duplicate case and fail to compile.
        case EAGAIN:
        case ENOBUFS:
        case ENOLCK:
            return messages::tryAgainLater();
        case EINTR:
        case ECANCELED:
            return messages::interrupted();
        case EISDIR:
            return messages::isFolder();
        case EOPNOTSUPP:
        case ENOSYS:
        case ENOTTY:
        case EXDEV:
            return messages::notSupportedHere();
        case EUCLEAN:
            return messages::volumeDamaged();
        case ENOKEY:
        case EKEYEXPIRED:
        case EKEYREVOKED:
        case EKEYREJECTED:
            return messages::noKey();
        case EINVAL:
        case EBADF:
        case EFAULT:
            return messages::badRequest();
        case EMLINK:
            return messages::tooManyLinks();
        // Zero ends up here as well, and is shown as number 0.
        default:
            return messages::otherFailure(error);
    }
}

}  // namespace

QString systemReason(int error, ReadTarget target) {
    // The target changes the words for three categories only: EACCES gives accessDenied for a
    // folder and pictureNoAccess for a file, while ELOOP gives linkLoop for both.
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
        // Each category is listed and there is no default, so a compiler that checks enum switches
        // can report a new one left out here.
        case SystemFailure::Other:
            break;
    }
    return otherReason(error);
}

}  // namespace velmira
