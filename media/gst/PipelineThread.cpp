#include "media/gst/PipelineThread.h"

#include <malloc.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "media/gst/Runtime.h"

namespace velmira::gst {

struct PipelineThread::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<GstState> wanted;
    bool seek = false;
    bool finishing = false;
    Element pipeline;
    int descriptor = -1;
    std::vector<Element> kept;
};

namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    int threads = 0;
    std::vector<Element> leftRunning;
};

// Never destroyed: what is left running stays referenced until the process ends.
Running& running() {
    static auto* all = new Running;
    return *all;
}

// A bin can refuse to go down while its streaming threads still add or drop pads (a
// demuxer that has just failed, say): its state stays where it was. Asked again a moment
// later it goes down. True once the pipeline is in NULL.
bool goDown(GstElement* pipeline) {
    constexpr int kTries = 20;
    constexpr auto kPause = std::chrono::milliseconds(10);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(kPause);
        }
        if (gst_element_set_state(pipeline, GST_STATE_NULL) != GST_STATE_CHANGE_FAILURE) {
            GstState state = GST_STATE_VOID_PENDING;
            gst_element_get_state(pipeline, &state, nullptr, 0);
            if (state == GST_STATE_NULL) {
                return true;
            }
        }
    }
    return false;
}

void run(const std::shared_ptr<PipelineThread::Shared>& shared) {
    for (;;) {
        std::optional<GstState> state;
        bool seek = false;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->wanted || shared->seek || shared->finishing; });
            if (shared->finishing) {
                break;
            }
            std::swap(state, shared->wanted);
            std::swap(seek, shared->seek);
        }
        if (state) {
            gst_element_set_state(shared->pipeline.get(), *state);
        }
        if (seek) {
            gst_element_seek_simple(shared->pipeline.get(), GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
        }
    }
    if (goDown(shared->pipeline.get())) {
        shared->kept.clear();
        shared->pipeline.reset();
        // A film's frames came in part from the decoder threads' own heaps, which keep what
        // they are given back: it goes back to the system with the film.
        malloc_trim(0);
    } else {
        // Freed while running it would take its threads and buffers with it under their
        // feet: a pipeline that will not go down is left as it is, with what it holds.
        qCDebug(mediaLog, "a pipeline did not go down to NULL: it is left, not freed");
        std::lock_guard lock(running().mutex);
        running().leftRunning.push_back(std::move(shared->pipeline));
        for (Element& element : shared->kept) {
            running().leftRunning.push_back(std::move(element));
        }
        shared->kept.clear();
    }
    if (shared->descriptor >= 0) {
        ::close(shared->descriptor);
        shared->descriptor = -1;
    }
    std::lock_guard lock(running().mutex);
    --running().threads;
    running().ended.notify_all();
}

}  // namespace

PipelineThread::PipelineThread(GstElement* pipeline, int descriptor) : shared_(std::make_shared<Shared>()) {
    shared_->pipeline = share(pipeline);
    shared_->descriptor = descriptor;
    {
        std::lock_guard lock(running().mutex);
        ++running().threads;
    }
    std::thread([shared = shared_] { run(shared); }).detach();
}

PipelineThread::~PipelineThread() {
    std::lock_guard lock(shared_->mutex);
    shared_->finishing = true;
    shared_->wake.notify_one();
}

bool PipelineThread::waitForTeardowns(int milliseconds) {
    std::unique_lock lock(running().mutex);
    return running().ended.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                    [] { return running().threads == 0; });
}

void PipelineThread::requestState(GstState state) {
    std::lock_guard lock(shared_->mutex);
    shared_->wanted = state;
    shared_->wake.notify_one();
}

void PipelineThread::requestSeekToStart() {
    std::lock_guard lock(shared_->mutex);
    shared_->seek = true;
    shared_->wake.notify_one();
}

void PipelineThread::keepUntilTeardown(Element element) {
    std::lock_guard lock(shared_->mutex);
    shared_->kept.push_back(std::move(element));
}

}  // namespace velmira::gst
