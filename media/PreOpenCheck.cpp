/*
 * Finds the refusals that can be told before a file is opened, and words them. lookAtFile asks the
 * system about the file; preOpenRefusal does no file access of its own, but weighs the facts, the
 * content probe and the soundfont flag in its input and returns the first refusal that applies. A
 * refusal is a function still waiting for the file's name. It captures its details by value, so it
 * stays valid after the input is gone.
 */
#include "media/PreOpenCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Descriptor.h"
#include "base/Messages.h"
#include "base/SystemErrors.h"
#include "media/DeviceType.h"

namespace velmira {

std::optional<FileMessage> preOpenRefusal(const PreOpenInput& input) {
    const QString deviceType = input.deviceType;
    std::optional<Device> device;
    // Trimming serves this test only: the lookup and the message get the text as written. A blank
    // type leaves device empty, which skips the fit check further down.
    if (!deviceType.trimmed().isEmpty()) {
        device = deviceNamed(deviceType);
        if (!device) {
            return [deviceType](const QString& file) { return messages::unknownDevice(file, deviceType); };
        }
    }
    // The kind comes before the contents, which mean something for a regular file only.
    switch (input.file.kind) {
        case FileFacts::Kind::Missing:
            return [](const QString& file) { return messages::fileMissing(file); };
        case FileFacts::Kind::Unreadable: {
            const QString reason = input.file.reason;
            return [reason](const QString& file) { return messages::fileUnreadable(file, reason); };
        }
        case FileFacts::Kind::Folder:
            return [](const QString& file) { return messages::cannotPlay(file, messages::isFolder()); };
        case FileFacts::Kind::NotRegular:
            // A pipe or a device would make reading its start wait without end.
            return [](const QString& file) { return messages::cannotPlay(file, messages::notAFile()); };
        case FileFacts::Kind::Regular:
            break;
    }
    const ContentProbe& contents = input.contents;
    if (contents.result == ContentProbe::Result::Unreadable) {
        const QString reason = contents.reason;
        return [reason](const QString& file) { return messages::fileUnreadable(file, reason); };
    }
    if (contents.result == ContentProbe::Result::Empty) {
        return [](const QString& file) { return messages::emptyFile(file); };
    }
    // With a device named, contents of unknown type are refused too; without one they pass and the
    // open goes ahead.
    if (device &&
        !(contents.result == ContentProbe::Result::Known && deviceFits(*device, contents.mediaType))) {
        return [deviceType](const QString& file) { return messages::deviceMismatch(file, deviceType); };
    }
    // Matches part of the type, so "audio/midi" and "audio/x-midi" both count.
    if (contents.mediaType.contains(QLatin1String("midi")) && !input.soundFontInstalled) {
        return [](const QString& file) { return messages::noSoundFont(file); };
    }
    return std::nullopt;
}

FileFacts lookAtFile(const QByteArray& fileName) {
    struct stat info {};
    // stat follows symbolic links: a link is judged by its target, and a dangling one counts as
    // missing.
    if (stat(fileName.constData(), &info) != 0) {
        const int error = errno;
        // ENOTDIR means that a parent in the path is no folder, as in "/a/b.wav/c".
        if (error == ENOENT || error == ENOTDIR) {
            return {FileFacts::Kind::Missing, {}};
        }
        return {FileFacts::Kind::Unreadable, systemReason(error, ReadTarget::File)};
    }
    if (S_ISDIR(info.st_mode)) {
        return {FileFacts::Kind::Folder, {}};
    }
    if (!S_ISREG(info.st_mode)) {
        return {FileFacts::Kind::NotRegular, {}};
    }
    // stat needs no right to read the file itself: a file of mode 000 is refused here, with
    // the reason, rather than when its contents are looked at. Not blocking, in case the file
    // was swapped for a pipe since.
    const int descriptor = openWithoutWaiting(fileName.constData());
    if (descriptor < 0) {
        return {FileFacts::Kind::Unreadable, systemReason(errno, ReadTarget::File)};
    }
    ::close(descriptor);
    return {FileFacts::Kind::Regular, {}};
}

}  // namespace velmira
