/*
 * Reads at most the first 64 KiB of a file and has GStreamer's type finder name them, with no
 * pipeline built. Each failure returns early with its own result, so mediaType is set only for
 * Known. The file checks come before GStreamer is initialised, so an unreadable or empty file is
 * reported without it.
 */
#include "media/gst/ContentProbe.h"

#include <fcntl.h>
#include <gst/base/gsttypefindhelper.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/Descriptor.h"
#include "base/Messages.h"
#include "base/SystemErrors.h"
#include "media/gst/GstHandles.h"
#include "media/gst/Runtime.h"

namespace velmira::gst {

ContentProbe probeContents(const QByteArray& fileName) {
    ContentProbe probe;
    // Never waits: a FIFO or a device put in the file's place is refused, not read.
    const Descriptor file(openWithoutWaiting(fileName.constData()));
    if (file.get() < 0) {
        probe.result = ContentProbe::Result::Unreadable;
        probe.reason = systemReason(errno, ReadTarget::File);
        return probe;
    }
    struct stat info {};
    // Asks the open descriptor, not the name, so the file checked is the file read.
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        probe.result = ContentProbe::Result::Unreadable;
        probe.reason = messages::notAFile();
        return probe;
    }
    std::vector<guint8> head(std::size_t(64) * 1024);
    ssize_t size = 0;
    // A signal may interrupt the read; a short read is fine, as only size bytes are passed on.
    do {
        size = ::pread(file.get(), head.data(), head.size(), 0);
    } while (size < 0 && errno == EINTR);
    if (size < 0) {
        probe.result = ContentProbe::Result::Unreadable;
        probe.reason = systemReason(errno, ReadTarget::File);
        return probe;
    }
    if (size == 0) {
        probe.result = ContentProbe::Result::Empty;
        return probe;
    }
    // Unknown, not Unreadable: preOpenRefusal lets such a file through unless a device type is
    // set.
    if (!initialise(&probe.reason)) {
        probe.result = ContentProbe::Result::Unknown;
        return probe;
    }
    GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
    Caps caps(gst_type_find_helper_for_data(nullptr, head.data(), gsize(size), &probability));
    // ANY caps are not empty, yet hold no structure to take a name from.
    if (!caps || gst_caps_is_empty(caps.get()) || gst_caps_get_size(caps.get()) == 0) {
        probe.result = ContentProbe::Result::Unknown;
        return probe;
    }
    probe.result = ContentProbe::Result::Known;
    probe.mediaType = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)));
    // mediaType holds the bare name, such as "audio/mpeg"; this string keeps the fields too, such
    // as mpegversion.
    if (probability == GST_TYPE_FIND_MAXIMUM) {
        GMemory<gchar> whole(gst_caps_to_string(caps.get()));
        probe.certainType = QString::fromUtf8(whole.get());
    }
    return probe;
}

}  // namespace velmira::gst
