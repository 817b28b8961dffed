#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace velmira::test {

// Records the region of every paint event the watched widget receives from now on.
class PaintLog final : public QObject {
public:
    explicit PaintLog(QWidget* watched) { watched->installEventFilter(this); }

    int count() const { return int(regions.size()); }

    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.append(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
};

}  // namespace velmira::test
