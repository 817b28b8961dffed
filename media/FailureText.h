#pragma once

#include <QString>

#include "media/MediaEngine.h"

namespace velmira {

// The Japanese reason shown for an engine's failure; GStreamer's English detail goes only
// to the log.
QString failureReason(const EngineFailure& failure);

}  // namespace velmira
