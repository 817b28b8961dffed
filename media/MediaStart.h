#pragma once

#include <QObject>
#include <functional>

namespace velmira {

// Starts the media engine (GStreamer and its plug-in registry) on one thread of its own,
// once; returns at once. Nothing else is loaded: each file loads what it needs.
void startMediaInBackground();

// Whether the engine's start has finished, well or not. Never waits.
bool mediaStarted();

// Calls `then` on the window thread once the engine's start has finished: at once when it
// has, otherwise after starting it in the background. Nothing is called once `context`
// has gone.
void whenMediaStarted(QObject* context, std::function<void()> then);

}  // namespace velmira
