#pragma once

#include <QByteArray>

#include "media/ContentType.h"

namespace velmira::gst {

// What the start of a file holds, as the type finder names it (the module's answer to the
// player's look at a file).
ContentProbe probeContents(const QByteArray& fileName);

}  // namespace velmira::gst
