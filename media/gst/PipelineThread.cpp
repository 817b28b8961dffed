#include "media/gst/PipelineThread.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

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
};

Running& running() {
    static Running all;
    return all;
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
    gst_element_set_state(shared->pipeline.get(), GST_STATE_NULL);
    shared->kept.clear();
    shared->pipeline.reset();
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
