#pragma once

namespace velmira {

// Sets what the media libraries read from the environment, before any thread of the
// program starts: the environment may not change while another thread reads it.
// GStreamer's code generator keeps its temporary code file in the runtime folder and, when
// there is none, in the home folder: without a runtime folder it runs its plain code
// instead, so nothing is written there. OpenAL's library stays quiet on the terminal, and the
// MIDI synthesiser's soundfont is read on one thread. The heap keeps two arenas at most.
void prepareMediaEnvironment();

}  // namespace velmira
