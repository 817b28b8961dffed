#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "media/StatusLine.h"

namespace velmira {

// What the player control shows: four buttons and the playing time on the left, the status
// line beside them. It only reports presses; the control decides what they do.
class TransportBar : public QWidget {
    Q_OBJECT
public:
    explicit TransportBar(QWidget* parent);

    StatusLine* status() const { return status_; }
    void showTime(std::int64_t positionMs, std::int64_t lengthMs);
    // Marks that the player plays without sound, from now on.
    void showSilentMark();

    // "m:ss / m:ss", or "h:mm:ss / h:mm:ss" once either side reaches an hour.
    static QString timeText(std::int64_t positionMs, std::int64_t lengthMs);

signals:
    void backPressed();
    void playPressed();
    void pausePressed();
    void stopPressed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addButton(const char* name);

    StatusLine* status_;
    QLabel* time_;
    StatusMark* silent_;
    std::vector<std::pair<QToolButton*, int>> waitingForIcons_;  // buttons still waiting for their icon
};

}  // namespace velmira
