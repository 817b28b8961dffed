/*
 * Reads the start of a file with plain C file calls and lets GStreamer's type finder name it,
 * without building a pipeline. Each way out sets its own result, and the file is read and closed
 * before GStreamer is needed.
 */
#include "media/ContentType.h"

#include <gst/base/gsttypefindhelper.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/GstEngine.h"
#include "media/GstHandles.h"

namespace velmira {

ContentProbe probeContents(const QByteArray& fileName) {
    ContentProbe probe;
    FILE* file = std::fopen(fileName.constData(), "rb");
    if (!file) {
        probe.result = ContentProbe::Result::Unreadable;
        probe.reason = QString::fromLocal8Bit(std::strerror(errno));
        return probe;
    }
    std::vector<guint8> head(64 * 1024);
    // A short count is normal: a 10-byte file gives size 10, and only ferror tells a failed read
    // from the end of the file. errno is kept before fclose, which may change it.
    const std::size_t size = std::fread(head.data(), 1, head.size(), file);
    const bool failed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (failed) {
        probe.result = ContentProbe::Result::Unreadable;
        probe.reason = QString::fromLocal8Bit(std::strerror(error));
        return probe;
    }
    if (size == 0) {
        probe.result = ContentProbe::Result::Empty;
        return probe;
    }
    if (!GstEngine::initialise(&probe.reason)) {
        probe.result = ContentProbe::Result::Unknown;
        return probe;
    }
    GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
    gst::Caps caps(gst_type_find_helper_for_data(nullptr, head.data(), size, &probability));
    // ANY caps are not empty but count 0 structures, so the size check keeps index 0 valid below.
    if (!caps || gst_caps_is_empty(caps.get()) || gst_caps_get_size(caps.get()) == 0) {
        probe.result = ContentProbe::Result::Unknown;
        return probe;
    }
    probe.result = ContentProbe::Result::Known;
    probe.mediaType = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)));
    return probe;
}

}  // namespace velmira
