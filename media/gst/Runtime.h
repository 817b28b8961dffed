#pragma once

#include <QLoggingCategory>
#include <QString>

namespace velmira::gst {

// Everything GStreamer, GLib and the plug-ins would print goes here, with GStreamer's debug
// detail; off unless QT_LOGGING_RULES turns "velmira.media.debug" on.
Q_DECLARE_LOGGING_CATEGORY(mediaLog)

// Starts GStreamer once for the process; false and a reason when it cannot.
bool initialise(QString* reason);

// Loads ALSA's library, once, with a handler that sends its complaints (no card, no default
// device) to the log instead of the terminal. Before the first sink that may look for a
// device; a program that plays nothing never loads it.
void quietenAlsa();

}  // namespace velmira::gst
