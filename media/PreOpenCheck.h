#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "media/ContentType.h"

namespace velmira {

// A message that names a file, for whichever form of the name is shown: the whole path
// under the pointer, the bare name on the status line.
using FileMessage = std::function<QString(const QString& file)>;

// What a look at the file before opening it found out.
struct FileFacts {
    enum class Kind { Missing, Unreadable, Folder, NotRegular, Regular };
    Kind kind = Kind::Missing;
    QString reason;  // why, in the user's words, when Unreadable
};

struct PreOpenInput {
    QString deviceType;  // as the program wrote it; blank when never set
    FileFacts file;
    ContentProbe contents;  // read only for a regular file
    bool soundFontInstalled = true;
};

// Whether an open may go ahead: nothing when it may, otherwise the message that says why
// not. The name itself is checked by the caller (an empty one never gets this far).
std::optional<FileMessage> preOpenRefusal(const PreOpenInput& input);

// The facts for a file by its bytes, from stat() and, for a regular file, whether it opens for
// reading (nothing of it is read).
FileFacts lookAtFile(const QByteArray& fileName);

}  // namespace velmira
