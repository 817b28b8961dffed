// Files that cannot play: the status line says what failed and names the file, nothing
// hangs, and the next double-click plays.

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <tuple>

#include "base/Messages.h"
#include "media/EngineFactory.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT leaves only this helper when the open fails, and the calling test goes on. The file's
// destructor closes it, so the bytes are on disk on return.
void writeAll(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Plays a good file after a bad one: the player has recovered.
void expectTheNextDoubleClickPlays(MediaPane& pane) {
    // Needs the good.wav that the fixture's SetUp writes into the pane's folder.
    pane.play(QStringLiteral("good.wav"));
    EXPECT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
}

// Waits until the player has given up on the file, or played it to its end.
QString outcome(MediaPane& pane) {
    // The condition is tested before any waiting, so a player with no device open returns at once
    // with its present status. After a timeout the status is still returned, and the caller's own
    // comparison shows it too.
    const bool settled =
        QTest::qWaitFor([&] { return !pane.player->deviceOpen() || pane.player->atEnd(); }, kWaitMs);
    EXPECT_TRUE(settled) << "still opening: " << pane.player->statusText().toStdString();
    return pane.player->statusText();
}

class BadInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(samples::writeChimeWav(folder.file("good.wav"), 0.2), ""); }
    QString full(const char* name) const { return folder.qpath() + "/" + QString::fromLatin1(name); }
    TempFolder folder;
};

TEST_F(BadInput, MissingEmptyTextAndNothingSelected) {
    writeAll(folder.file("empty.wav"), {});
    writeAll(folder.file("notes.avi"), "These are notes, not a video.\n");
    // The content does not matter: the file only has to exist until it is selected.
    writeAll(folder.file("gone.wav"), "RIFF");
    MediaPane pane(folder.qpath());

    pane.play(QStringLiteral("empty.wav"));
    EXPECT_EQ(outcome(pane), messages::emptyFile(full("empty.wav")));
    expectTheNextDoubleClickPlays(pane);

    pane.play(QStringLiteral("notes.avi"));
    EXPECT_EQ(outcome(pane), messages::cannotPlay(full("notes.avi"), messages::unknownFormat()));
    expectTheNextDoubleClickPlays(pane);

    pane.files->setPath(pane.files->path());
    // Selected while it exists and removed before play, so the player is asked for a name whose
    // file has just gone.
    pane.select(QStringLiteral("gone.wav"));
    QFile::remove(full("gone.wav"));
    pane.playback.play();
    EXPECT_EQ(outcome(pane), messages::fileMissing(full("gone.wav")));
    expectTheNextDoubleClickPlays(pane);

    // The toggle's sound is looked up by name, so it need not be a listed, ordinary file.
    ASSERT_EQ(mkfifo(folder.file("pipe.wav").c_str(), 0600), 0);
    // Nothing writes to this pipe, so a plain blocking open for reading would wait without end.
    // The name is set before the command that opens it.
    pane.player->setDispatchProperty(DispatchId::FileName, full("pipe.wav"));
    pane.player->setDispatchProperty(DispatchId::Command, QStringLiteral("open"));
    EXPECT_EQ(outcome(pane), messages::cannotPlay(full("pipe.wav"), messages::notAFile()));

    // Clearing the selection leaves the view's current index in place, so both are cleared. The
    // file name is then just the folder and a slash, which is refused as a folder.
    pane.files->clearSelection();
    pane.files->selectionModel()->clearCurrentIndex();
    pane.playback.play();
    EXPECT_EQ(pane.player->fileName(), folder.qpath() + "/");
    EXPECT_EQ(outcome(pane), messages::cannotPlay(folder.qpath() + "/", messages::isFolder()));
    expectTheNextDoubleClickPlays(pane);
}

TEST_F(BadInput, TruncatedAndCorruptFilesOfEachType) {
    for (const MediaSample& sample : mediaSamples()) {
        ASSERT_EQ(sample.write(folder.file(sample.name)), "");
        const QByteArray whole = readAll(folder.file(sample.name));
        writeAll(folder.file(std::string("cut-") + sample.name), whole.left(30));
        QByteArray scrambled = whole;
        // The first four bytes stay, and those up to offset 399, or the end of a shorter file, are
        // replaced by values that depend only on their position: at 4, 4 * 37 is 0x94, and 0xA5 ^
        // 0x94 gives 0x31.
        for (qsizetype i = 4; i < std::min<qsizetype>(scrambled.size(), 400); ++i) {
            scrambled[i] = char(0xA5 ^ (i * 37));
        }
        writeAll(folder.file(std::string("bad-") + sample.name), scrambled);
    }
    MediaPane pane(folder.qpath());
    for (const MediaSample& sample : mediaSamples()) {
        for (const char* prefix : {"cut-", "bad-"}) {
            const QString name = QString::fromLatin1(prefix) + QString::fromLatin1(sample.name);
            SCOPED_TRACE(name.toStdString());
            pane.play(name);
            const QString status = outcome(pane);
            const QString file = folder.qpath() + "/" + name;
            // An error GStreamer drops while it plugs the demuxer in is still reported as
            // the damage it is, not as an open that never answers.
            EXPECT_TRUE(status == messages::cannotPlay(file, messages::corruptFile()) ||
                        status == messages::cannotPlay(file, messages::unknownFormat()))
                << status.toStdString();
            expectTheNextDoubleClickPlays(pane);
        }
    }
}

// Takes every decoder of a format out of GStreamer's choice while it lives.
class WithoutDecoders {
public:
    // Ranks belong to the process-wide registry, so this touches every pipeline built while the
    // object lives. GStreamer has to be started first for the registry to be filled.
    explicit WithoutDecoders(const char* format) {
        EXPECT_TRUE(startMedia(nullptr));
        GList* decoders =
            gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_NONE);
        GstCaps* caps = gst_caps_from_string(format);
        // FALSE accepts a decoder whose input merely overlaps the format, so one that takes only
        // some variants is switched off too.
        GList* fitting = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
        for (GList* item = fitting; item; item = item->next) {
            auto* feature = GST_PLUGIN_FEATURE(item->data);
            // The reference keeps the feature alive after the lists are freed below, and the old
            // rank is read before it is overwritten.
            ranks_.emplace_back(GST_PLUGIN_FEATURE(gst_object_ref(feature)),
                                gst_plugin_feature_get_rank(feature));
            gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
        }
        // With nothing switched off, the test that follows would prove nothing.
        EXPECT_FALSE(ranks_.empty()) << "no decoder of " << format;
        gst_plugin_feature_list_free(fitting);
        gst_plugin_feature_list_free(decoders);
        gst_caps_unref(caps);
    }
    ~WithoutDecoders() {
        for (auto& [feature, rank] : ranks_) {
            gst_plugin_feature_set_rank(feature, rank);
            gst_object_unref(feature);
        }
    }

private:
    // Each entry owns one reference to its feature, given up in the destructor once the rank is
    // back.
    std::vector<std::pair<GstPluginFeature*, guint>> ranks_;
};

TEST_F(BadInput, AMissingDecoderIsNamed) {
    ASSERT_EQ(mediaSample("clip.avi").write(folder.file("clip.avi")), "");
    MediaPane pane(folder.qpath());
    {
        const WithoutDecoders noJpeg("image/jpeg");
        pane.play(QStringLiteral("clip.avi"));
        const QString status = outcome(pane);
        EXPECT_TRUE(status.startsWith(QStringLiteral("再生できません: \u2068") + full("clip.avi") +
                                      QStringLiteral("\u2069（この形式の映像を再生する部品がありません: ")))
            << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("JPEG"))) << status.toStdString();
    }
    expectTheNextDoubleClickPlays(pane);
    // The ranks are back once the block ends, so the same film now plays in the same pane.
    pane.play(QStringLiteral("clip.avi"));
    EXPECT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
}

// Points the XDG data folders at an empty folder while it lives.
class WithoutSoundFonts {
public:
    explicit WithoutSoundFonts(const TempFolder& empty) {
        for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME"}) {
            // Whether the variable was set is kept apart from its value, since an unset one and an
            // empty one both read as empty bytes.
            saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
            // An unset or empty XDG_DATA_DIRS stands for the system's default folders, so the
            // variable must name a real folder with nothing in it.
            qputenv(name, QByteArray::fromStdString(empty.path()));
        }
    }
    ~WithoutSoundFonts() {
        for (const auto& [name, value, wasSet] : saved_) {
            if (wasSet) {
                qputenv(name, value);
            } else {
                qunsetenv(name);
            }
        }
    }

private:
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

TEST_F(BadInput, MidiWithoutASoundFontSaysSo) {
    ASSERT_EQ(samples::writeMidi(folder.file("tune.mid")), "");
    MediaPane pane(folder.qpath());
    {
        // Declared before the guard, so it is destroyed after it: the variables are restored while
        // the folder still exists.
        TempFolder empty;
        const WithoutSoundFonts noFonts(empty);
        pane.play(QStringLiteral("tune.mid"));
        EXPECT_EQ(outcome(pane), messages::noSoundFont(full("tune.mid")));
    }
    expectTheNextDoubleClickPlays(pane);
}

}  // namespace
}  // namespace velmira::test
