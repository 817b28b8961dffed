// What the engine loads into the process: at its start, none of the plug-ins that read files;
// when it plays, no library for the network or for speech, for any sample kind whose decoder
// does without one.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/media/media_fixtures.h"

namespace velmira::test {
namespace {

// The libraries of the process that carry one of these names.
std::string networkOrSpeechLibraries() {
    std::ifstream maps("/proc/self/maps");
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        for (const char* name : {"libgnutls", "libssl", "libsoup", "libcurl", "libespeak", "libspeechd",
                                 "libnghttp", "libssh"}) {
            if (line.find(name) != std::string::npos && found.find(name) == std::string::npos) {
                found += std::string(name) + " ";
            }
        }
    }
    return found;
}

// Whether a plug-in of type finders, demuxers or decoders is loaded.
std::string readingPlugins() {
    std::ifstream maps("/proc/self/maps");
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        for (const char* name : {"libgsttypefindfunctions", "libgstlibav", "libgstisomp4", "libgstavi",
                                 "libgstwavparse", "libgstjpeg", "libgstmpeg2dec", "libgstfluidsynthmidi"}) {
            if (line.find(name) != std::string::npos && found.find(name) == std::string::npos) {
                found += std::string(name) + " ";
            }
        }
    }
    return found;
}

TEST(Libraries, TheEnginesStartLoadsNoTypeFinderDemuxerOrDecoder) {
    TempFolder folder;
    MediaPane pane(folder.qpath());
    EXPECT_EQ(readingPlugins(), "");
    EXPECT_EQ(networkOrSpeechLibraries(), "");
}

TEST(Libraries, PlayingEachKindLoadsNothingForTheNetworkOrSpeech) {
    TempFolder folder;
    MediaPane pane(folder.qpath());
    // Windows Media video has only libav's decoder, whose library links TLS and network
    // protocols; it is left out here.
    for (const char* name : {"chime.wav", "tune.mid", "clip.avi", "clip.mpg", "clip.mov"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mediaSample(name).write(folder.file(name)), "");
        pane.play(QString::fromLatin1(name));
        EXPECT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
        EXPECT_EQ(networkOrSpeechLibraries(), "");
    }
}

}  // namespace
}  // namespace velmira::test
