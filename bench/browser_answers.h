#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace velmira::bench {

// Takes the answers of the folder readings under way until none of the lists waits: a big
// folder is read on a worker, and a figure of its fill counts the whole of it.
template <typename... Lists>
void waitForAnswers(const Lists&... lists) {
    while ((lists.waiting() || ...)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace velmira::bench
