#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velmira {

namespace background {

// How long the window thread waits for a reading before the list says that it is waiting: a
// local folder answers well within it, and the window misses no more than a few frames.
constexpr std::chrono::milliseconds kGrace{40};

// Runs work on a worker thread of the program's own pool. The pool is never waited for, so a
// worker that a file system holds for ever is left behind, at the end of the program too.
void start(std::function<void()> work);
// Runs work on the window thread, at its next turn of the event loop.
void post(std::function<void()> work);

// How each reading runs on its worker; the key names what it reads. Tests hold a reading
// back with it, or run it without some right of the process.
using Wrapper = std::function<void(const QString& key, const std::function<void()>& read)>;
void setWrapper(Wrapper wrapper);
void runWrapped(const QString& key, const std::function<void()>& read);

}  // namespace background

// Readings of something on the file system, one under way at a time for each key. Used on the
// window thread only; the reading itself runs on a worker.
template <typename Result>
class BackgroundReads {
public:
    using Deliver = std::function<void(const Result&)>;

    // Reads key by running read on a worker, or joins the reading of key already under way.
    // Waits for it while that reading's grace lasts: gives its result when it has come by then.
    // Otherwise gives nothing, and deliver gets the result later on the window thread, if
    // receiver still lives then. A reading that never ends delivers nothing and holds its
    // worker, but not the next reading of another key.
    std::optional<Result> request(const QString& key, std::function<Result()> read, QObject* receiver,
                                  Deliver deliver) {
        std::shared_ptr<Pending> pending = underWay_.value(key);
        if (!pending) {
            pending = std::make_shared<Pending>();
            pending->deadline = std::chrono::steady_clock::now() + background::kGrace;
            underWay_.insert(key, pending);
            background::start([this, key, pending, read = std::move(read)] {
                std::optional<Result> result;
                background::runWrapped(key, [&] { result = read(); });
                {
                    const std::lock_guard<std::mutex> lock(pending->mutex);
                    pending->result = result ? std::move(result) : Result{};
                }
                pending->done.notify_all();
                background::post([this, key, pending] { finish(key, pending); });
            });
        }
        std::unique_lock<std::mutex> lock(pending->mutex);
        pending->done.wait_until(lock, pending->deadline, [&] { return pending->result.has_value(); });
        if (pending->result) {
            Result result = *pending->result;
            lock.unlock();
            forget(key, pending);
            return result;
        }
        pending->waiters.emplace_back(QPointer<QObject>(receiver), std::move(deliver));
        return std::nullopt;
    }

    // Whether a reading of key is under way and has not answered yet.
    bool waiting(const QString& key) const { return underWay_.contains(key); }

private:
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        std::chrono::steady_clock::time_point deadline;
        std::vector<std::pair<QPointer<QObject>, Deliver>> waiters;  // window thread only
    };

    void forget(const QString& key, const std::shared_ptr<Pending>& pending) {
        if (underWay_.value(key) == pending) {
            underWay_.remove(key);
        }
    }

    void finish(const QString& key, const std::shared_ptr<Pending>& pending) {
        forget(key, pending);
        std::vector<std::pair<QPointer<QObject>, Deliver>> waiters;
        Result result;
        {
            const std::lock_guard<std::mutex> lock(pending->mutex);
            waiters = std::exchange(pending->waiters, {});
            result = *pending->result;
        }
        for (auto& [receiver, deliver] : waiters) {
            if (receiver) {
                deliver(result);
            }
        }
    }

    QHash<QString, std::shared_ptr<Pending>> underWay_;
};

}  // namespace velmira
