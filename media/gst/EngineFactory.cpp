/*
 * Joins the application's media interface to its GStreamer implementation: each function passes
 * its call straight on, and the results, waits and failure reasons come from the gst side.
 */
#include "media/EngineFactory.h"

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
    gst::warmUp();
}

bool waitForMediaTeardowns(int milliseconds) {
    return gst::PipelineThread::waitForTeardowns(milliseconds);
}

}  // namespace velmira
