#pragma once

#include <QLoggingCategory>
#include <QString>

namespace velmira::gst {

// Everything GStreamer, GLib and the plug-ins would print goes here, with GStreamer's debug
// detail; off unless QT_LOGGING_RULES turns "velmira.media.debug" on.
Q_DECLARE_LOGGING_CATEGORY(mediaLog)

// Starts GStreamer once for the process; false and a reason when it cannot.
bool initialise(QString* reason);

}  // namespace velmira::gst
