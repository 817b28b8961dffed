#pragma once

#include <QCoreApplication>

namespace velmira::test {

// Lets the toolkit deliver what a change posted (updates, then the paints they lead to),
// a few rounds, so that paints asked for by earlier paints are done too.
inline void settleEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace velmira::test
