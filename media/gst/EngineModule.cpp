// The entry of the engine's module, the one symbol it exports: the engine and the looks at a
// file that need GStreamer.

#include "media/EngineModule.h"

#include "media/gst/ContentProbe.h"
#include "media/gst/GstEngine.h"
#include "media/gst/PipelineThread.h"
#include "media/gst/Runtime.h"
#include "media/gst/SoundFont.h"

namespace velmira::gst {
namespace {

std::unique_ptr<MediaEngine> makeEngine(MediaEngineListener& listener, AudioOutput audio) {
    return std::make_unique<GstEngine>(listener, audio);
}

}  // namespace
}  // namespace velmira::gst

extern "C" __attribute__((visibility("default"))) const velmira::EngineModule* velmira_engine_module() {
    namespace gst = velmira::gst;
    static const velmira::EngineModule module{velmira::kEngineModuleVersion,
                                              &gst::makeEngine,
                                              &gst::initialise,
                                              &gst::PipelineThread::waitForTeardowns,
                                              &gst::probeContents,
                                              &gst::soundFontInstalled,
                                              &gst::soundFontIsWhatLacks};
    return &module;
}
