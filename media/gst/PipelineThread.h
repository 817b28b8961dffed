#pragma once

#include <memory>
#include <vector>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// The one thread that changes a pipeline's state, seeks it and tears it down, so the window
// thread never waits for a sound server, a decoder or a stuck read. Wishes are applied in
// order, the latest state winning. A pipeline that does not answer its teardown is
// abandoned with its thread; the next file opens at once.
class PipelineThread {
public:
    // Takes a reference to the pipeline and the descriptor it reads, closed after teardown.
    PipelineThread(GstElement* pipeline, int descriptor);
    // Hands the teardown to the thread and returns at once.
    ~PipelineThread();
    PipelineThread(const PipelineThread&) = delete;
    PipelineThread& operator=(const PipelineThread&) = delete;

    void requestState(GstState state);
    void requestSeekToStart();
    // References released on the thread after the teardown, not on the window thread.
    void keepUntilTeardown(Element element);

    // Waits at most that long for every teardown handed over so far; true when all ended.
    static bool waitForTeardowns(int milliseconds);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace velmira::gst
