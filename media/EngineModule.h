#pragma once

#include <QString>
#include <memory>

#include "media/AudioOutput.h"
#include "media/ContentType.h"
#include "media/MediaEngine.h"

namespace velmira {

// What the engine's module hands the program: the functions behind EngineFactory.h,
// ContentType.h and SoundFont.h. The module (libvelmira-engine.so) holds the engine and the
// libraries it plays with, and is loaded when the first of them is needed, not with the
// window.
struct EngineModule {
    int version;
    std::unique_ptr<MediaEngine> (*makeEngine)(MediaEngineListener& listener, AudioOutput audio);
    bool (*start)(QString* reason);
    bool (*waitForTeardowns)(int milliseconds);
    ContentProbe (*probeContents)(const QByteArray& fileName);
    bool (*soundFontInstalled)();
    bool (*soundFontIsWhatLacks)(const QString& missingDecoder);
};

inline constexpr int kEngineModuleVersion = 1;
// The module's one exported function, which returns its EngineModule.
inline constexpr const char* kEngineModuleEntry = "velmira_engine_module";

}  // namespace velmira
