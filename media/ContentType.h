#pragma once

#include <QByteArray>
#include <QString>

namespace velmira {

// What the start of a file holds, as GStreamer's type finder names it. Reads at most the
// first 64 KiB, so it takes no more than a moment on a local file.
struct ContentProbe {
    enum class Result { Known, Unknown, Empty, Unreadable };
    Result result = Result::Unknown;
    QString mediaType;  // "audio/x-wav", "video/x-msvideo", ... when Known
    // The whole type with its fields, when the type finder is certain of it (nothing else can
    // be made of the same start); empty otherwise.
    QString certainType;
    QString reason;  // why it could not be read, when Unreadable
};
ContentProbe probeContents(const QByteArray& fileName);

}  // namespace velmira
