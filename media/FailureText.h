#pragma once

#include <QString>

#include "media/MediaEngine.h"

namespace velmira {

// The Japanese reason shown for an engine's failure; GStreamer's English detail goes only
// to the log.
QString failureReason(const EngineFailure& failure);

// What lacks, in Japanese, for a decoder the engine reports missing by the framework's English
// description of it: a part for video, for sound, or for the format when it does not say which.
QString missingDecoderReason(const QString& description);

}  // namespace velmira
