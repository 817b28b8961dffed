// The entry of the engine's module: the factory's functions, the one symbol it exports.

#include "media/EngineModule.h"

#include "media/ContentType.h"
#include "media/EngineFactory.h"

extern "C" __attribute__((visibility("default"))) const velmira::EngineModule* velmira_engine_module() {
    static const velmira::EngineModule module{
        velmira::kEngineModuleVersion, &velmira::makeMediaEngine,       &velmira::startMedia,
        &velmira::warmUpMedia,         &velmira::waitForMediaTeardowns, &velmira::probeContents,
        &velmira::soundFontInstalled,  &velmira::soundFontIsWhatLacks};
    return &module;
}
