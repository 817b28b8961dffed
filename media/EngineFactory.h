#pragma once

#include <QString>
#include <memory>

#include "media/AudioOutput.h"
#include "media/MediaEngine.h"

namespace velmira {

// The media engine the program plays with, from the engine's module (loaded at the first
// call that needs it); nothing outside that module sees GStreamer. When the module cannot be
// loaded, an engine that opens nothing, and a warning in the log.
std::unique_ptr<MediaEngine> makeMediaEngine(MediaEngineListener& listener, AudioOutput audio);

// Starts GStreamer if it has not started; false and a reason when it cannot.
bool startMedia(QString* reason);

// Starts GStreamer and loads its playback plug-ins on a thread of their own, once.
void warmUpMedia();

// Waits at most that long for the pipelines closed so far to finish their teardown on their
// own threads; true when all have. For the end of a program that shuts GStreamer down.
bool waitForMediaTeardowns(int milliseconds);

}  // namespace velmira
