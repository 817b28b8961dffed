#pragma once

// What the media tests share: the sample files of each type, and a media pane of its own
// (file list, player, display area, position bar) whose player events go through the
// window's own dispatch.

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "controls/FileList.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "media/MediaStart.h"
#include "media/Playback.h"
#include "media/PlayerControl.h"
#include "media/PlayerEvents.h"
#include "tests/support/TestSupport.h"
#include "tools/samples/Samples.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QVariant& value, std::ostream* out) {
    *out << value.toString().toStdString();
}
QT_END_NAMESPACE

namespace velmira {
inline void PrintTo(DispatchId id, std::ostream* out) {
    *out << "id " << int(id);
}
}  // namespace velmira

namespace velmira::test {

struct MediaSample {
    const char* name;  // the file's name, also the case's name
    std::function<std::string(const std::string&)> write;
    std::int32_t lengthMs;
    std::int32_t frameMs;  // how close the length must come
    bool video;
};

inline void PrintTo(const MediaSample& sample, std::ostream* out) {
    *out << sample.name;
}

inline const std::vector<MediaSample>& mediaSamples() {
    using samples::VideoContainer;
    static const std::vector<MediaSample> all{
        {"chime.wav", [](const std::string& path) { return samples::writeChimeWav(path, 1.0); }, 1000, 20,
         false},
        {"tune.mid", [](const std::string& path) { return samples::writeMidi(path); }, 2000, 20, false},
        {"clip.avi",
         [](const std::string& p) { return samples::writeVideo(p, VideoContainer::Avi, 160, 120, 15); }, 1000,
         67, true},
        {"clip.mpg",
         [](const std::string& p) { return samples::writeVideo(p, VideoContainer::Mpeg, 352, 288, 25); },
         1000, 40, true},
        {"clip.mov",
         [](const std::string& p) { return samples::writeVideo(p, VideoContainer::QuickTime, 160, 120, 15); },
         1000, 67, true},
        {"clip.asf",
         [](const std::string& p) { return samples::writeVideo(p, VideoContainer::Asf, 160, 120, 15); }, 1000,
         67, true},
    };
    return all;
}

inline const MediaSample& mediaSample(const std::string& name) {
    for (const MediaSample& sample : mediaSamples()) {
        if (name == sample.name) {
            return sample;
        }
    }
    std::abort();
}

// Generous: a loaded machine may be slow, and no test depends on how fast it is.
constexpr int kWaitMs = 20000;

class MediaPane {
public:
    // The player plays silently on GStreamer, or on the engine that makeEngine gives.
    explicit MediaPane(const QString& folder, const PlayerControl::EngineFactory& makeEngine = {})
        : window(std::make_unique<QWidget>()),
          files(new FileList(window.get())),
          player(makeEngine ? new PlayerControl(window.get(), makeEngine)
                            : new PlayerControl(window.get(), AudioOutput::Silent)),
          display(new PictureBox(window.get(), PersistentImage::On)),
          bar(new ScrollBar(window.get(), Qt::Horizontal)),
          playback(*files, *player, *display, *bar) {
        // The engine has started before the pane's first open, as it has in the program a
        // moment after the window shows.
        startMediaInBackground();
        EXPECT_TRUE(QTest::qWaitFor(mediaStarted, kWaitMs));
        display->setGeometry(0, 0, 321, 265);
        display->resizeImage();
        files->setGeometry(0, 270, 160, 200);
        player->setGeometry(170, 270, 274, 49);
        bar->setGeometry(0, 480, 321, 25);
        files->setPattern(QStringLiteral("*"));
        files->setPath(folder);
        player->setDispatchProperty(DispatchId::NotifyInterval, 10000);
        player->setDispatchProperty(DispatchId::NotifyInterval, 100);
        connectPlayerEvents(
            *player, window.get(),
            {[this](const QVariant&) { playback.replay(); },
             [this](const QVariant&) { playback.closeRequest(); }, [this] { playback.positionReport(); }});
        QObject::connect(bar, &ScrollBar::changed, window.get(), [this] { playback.positionBarChange(); });
        window->resize(450, 510);
        window->show();
    }

    // Selects the entry of that name (the list is read again first) and double-clicks it.
    void play(const QString& name) {
        files->setPath(files->path());
        select(name);
        playback.play();
    }
    void select(const QString& name) {
        for (int i = 0; i < files->count(); ++i) {
            if (files->fileName(i) == name) {
                files->setSelectedIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
    }
    bool waitForEnd() {
        return QTest::qWaitFor([this] { return player->atEnd(); }, kWaitMs);
    }
    bool waitForStatus(const QString& part) {
        return QTest::qWaitFor([&] { return player->statusText().contains(part); }, kWaitMs);
    }
    std::int32_t position() const {
        return player->dispatchProperty(DispatchId::Position).value<std::int32_t>();
    }
    std::int32_t length() const { return player->dispatchProperty(DispatchId::Length).value<std::int32_t>(); }

    std::unique_ptr<QWidget> window;
    FileList* files;
    PlayerControl* player;
    PictureBox* display;
    ScrollBar* bar;
    Playback playback;
};

}  // namespace velmira::test
