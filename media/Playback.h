#pragma once

#include <QString>
#include <optional>

#include "base/Numeric.h"

namespace velmira {

class FileList;
class PlayerControl;
class ScrollBar;
class VideoArea;

// The media pane's playback: a double-click plays the file, the player's events replay or
// close it, and the position bar follows playback.
class Playback {
public:
    Playback(FileList& files, PlayerControl& player, VideoArea& display, ScrollBar& positionBar);

    void play();               // double-click in the file list
    void replay();             // event 13
    void closeRequest();       // event 16
    void positionReport();     // event 37
    void positionBarChange();  // a change of the position bar's value

    // The device type a file name selects: its last seven characters, lower-cased, compared
    // with the whole word of each row; nothing when no row matches.
    static std::optional<QString> deviceTypeFor(const QString& fileName);

    // Where a value of the player (a position or the length) stands on the 16-bit bar:
    // unchanged while the length fits the bar, otherwise scaled with the length onto
    // 0..32767, so the bar runs from start to end whatever the length.
    static Integer barUnits(Long value, Long length);

private:
    void openSelected(const QString& openCommand, const QString& playCommand);

    FileList& files_;
    PlayerControl& player_;
    VideoArea& display_;
    ScrollBar& positionBar_;
};

}  // namespace velmira
