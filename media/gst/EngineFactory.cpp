/*
 * Hands the engine's creation, start-up and teardown wait straight on to the GStreamer side; the
 * caller owns the engine returned, whose later reports go to the listener, so that must outlive
 * it.
 */
#include "media/EngineFactory.h"

#include "media/MediaStart.h"
#include "media/gst/GstEngine.h"
#include "media/gst/PipelineThread.h"
#include "media/gst/Runtime.h"

namespace velmira {

std::unique_ptr<MediaEngine> makeMediaEngine(MediaEngineListener& listener, AudioOutput audio) {
    return std::make_unique<gst::GstEngine>(listener, audio);
}

bool startMedia(QString* reason) {
    return gst::initialise(reason);
}

void warmUpMedia() {
    startMediaInBackground();
}

bool waitForMediaTeardowns(int milliseconds) {
    return gst::PipelineThread::waitForTeardowns(milliseconds);
}

}  // namespace velmira
