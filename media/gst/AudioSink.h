#pragma once

#include "media/AudioOutput.h"
#include "media/gst/GstHandles.h"

namespace velmira::gst {

enum class AudioChoice { System, Silent };

// The sink for playbin's audio-sink: the system's automatic choice, or a fake sink that keeps
// the clock, so positions and video keep time without sound.
Element makeAudioSink(AudioChoice choice);

// Whether the automatic sink settled on a fake sink of its own (no device answered).
bool audioSinkIsFake(GstElement* sink);

// Whether a sound server once failed to answer in this process: from then on every file
// plays silently, so no later open waits for it again.
bool soundServerGaveUp();
void giveUpSoundServer();

}  // namespace velmira::gst
