// The program as a user meets it: the real executable on an X server of its own, driven by
// real input events and read back from screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "resources/Artwork.h"
#include "tests/e2e/Desktop.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Wait.h"
#include "tools/samples/Samples.h"

namespace velmira::e2e {
namespace {

constexpr std::uint32_t kScreenBlack = 0x000000;

// Inner pixel (x, y) of the display area, in window coordinates.
constexpr int kDisplayInnerX = 2;
constexpr int kDisplayInnerY = 2;
// The button, in window coordinates.
constexpr int kButtonX = 0, kButtonY = 480, kButtonSize = 49;

class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "no X server with its window manager could be started";
        ASSERT_EQ(samples::writeSampleFolder(folder.path()), "");
        artifacts = std::string(VELMIRA_E2E_ARTIFACTS) + "/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(artifacts);
    }

    // Starts the program in the sample folder (as an ordinary user when the test is root).
    void startProgram() {
        program = desktop.startProgram(VELMIRA_BINARY, folder.path());
        auto place = desktop.waitForWindow("^Velmira$");
        ASSERT_TRUE(place) << "the window \"Velmira\" never appeared" << desktop.programErrors();
        window = *place;
    }

    Screenshot shoot(const std::string& name) {
        Screenshot shot = desktop.grab();
        EXPECT_TRUE(shot.valid()) << "no screenshot could be taken";
        if (shot.valid()) {
            shot.save(artifacts + "/" + std::to_string(++shots) + "-" + name + ".png");
        }
        return shot;
    }

    // Takes screenshots until one passes the check, or the time is up; keeps the last one.
    template <typename Check>
    // Every wait is for something that must come: the sanitized program, started beside
    // a full parallel test run, can take many seconds for a step, and a wait that succeeds
    // returns as soon as the screen shows it.
    Screenshot waitForScreen(const std::string& name, Check check, int timeoutMs = 30000) {
        Screenshot shot;
        test::waitUntil([&] { return check(shot = desktop.grab()); }, timeoutMs, 100);
        if (shot.valid()) {
            shot.save(artifacts + "/" + std::to_string(++shots) + "-" + name + ".png");
        }
        return shot;
    }

    std::uint32_t at(const Screenshot& shot, int x, int y) const {
        return shot.pixel(window.x + x, window.y + y);
    }

    // Pixels of the client area that are not black, leaving out the given rectangles.
    int litPixels(const Screenshot& shot, int left, int top, int width, int height) const {
        int lit = 0;
        for (int y = 0; y < window.height; ++y) {
            for (int x = 0; x < window.width; ++x) {
                const bool excluded = x >= left && x < left + width && y >= top && y < top + height;
                if (!excluded && at(shot, x, y) != kScreenBlack) {
                    ++lit;
                }
            }
        }
        return lit;
    }

    void clickAt(int x, int y) { desktop.click(window.x + x, window.y + y); }

    // The program's peak resident memory so far, from the kernel's record of it.
    long peakMemoryKilobytes() const { return test::peakResidentKilobytes(program->pid()); }

    // Types the first letters of a list entry to find it. A list joins letters typed within
    // the toolkit's keyboard interval (400 ms) into one search, so the last search must be
    // that long ago.
    void typeToFind(const std::string& text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        desktop.type(text);
    }

    // Maximises the window and waits until the window manager has done it (on a loaded
    // machine that has taken more than 5 s).
    void maximise() {
        desktop.maximise(window.id);
        test::waitUntil(
            [&] {
                const auto place = desktop.window("^Velmira$");
                if (place && place->width > 1000) {
                    window = *place;
                }
                return place && place->width > 1000;
            },
            30000, 50);
    }

    // Pixels that differ between two screenshots in a rectangle of the window.
    int changedPixels(const Screenshot& a, const Screenshot& b, int left, int top, int width,
                      int height) const {
        int changed = 0;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                changed += at(a, x, y) != at(b, x, y) ? 1 : 0;
            }
        }
        return changed;
    }

    // Pixels of a 60 x 60 block at the viewer frame's inner top left that differ from the
    // picture scrolled left by the given amount.
    int pictureMismatches(const Screenshot& shot, const QImage& picture, int scrolled) const {
        constexpr int kInnerLeft = 320 + 2 + 2;  // the frame's and the image box's borders
        constexpr int kInnerTop = 0 + 2 + 2;
        int mismatches = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                const std::uint32_t expected = picture.pixel(x + scrolled, y) & 0xFFFFFF;
                mismatches += at(shot, kInnerLeft + x, kInnerTop + y) != expected ? 1 : 0;
            }
        }
        return mismatches;
    }

    void clickButton() {
        desktop.click(window.x + kButtonX + kButtonSize / 2, window.y + kButtonY + kButtonSize / 2);
    }

    // Title rows shown in their place, counted upward from the bottom of the title; the
    // rows under the decoration are left out.
    int rowsInPlace(const Screenshot& shot) const {
        const Surface& title = titleBitmap();
        int rows = 0;
        for (int targetRow = 95; targetRow >= 51; --targetRow) {
            for (int x = 0; x < 140; ++x) {
                const std::uint32_t expected = title.pixel(x, targetRow - 50) & 0xFFFFFF;
                if (at(shot, kDisplayInnerX + 90 + x, kDisplayInnerY + targetRow) != expected) {
                    return rows;
                }
            }
            ++rows;
        }
        return rows;
    }

    Desktop desktop;
    test::TempFolder folder;
    std::string artifacts;
    std::unique_ptr<Process> program;
    WindowPlace window;
    int shots = 0;
};

TEST_F(Walk, TypicalUse) {
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(window.width, 379);
    EXPECT_EQ(window.height, 725);
    const Screenshot start = waitForScreen("start-up", [&](const Screenshot& shot) {
        return litPixels(shot, kButtonX, kButtonY, kButtonSize, kButtonSize) == 0 &&
               litPixels(shot, 0, 0, 0, 0) > 200;
    });
    EXPECT_EQ(litPixels(start, kButtonX, kButtonY, kButtonSize, kButtonSize), 0)
        << "the window should be black apart from the button \"CLICK HERE\"";
    EXPECT_GT(litPixels(start, 0, 0, 0, 0), 200) << "the button \"CLICK HERE\" should show";
    const long idlePeak = peakMemoryKilobytes();

    // The first click opens the panel and rolls the title in.
    clickButton();
    std::vector<int> uncovered;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until && (uncovered.empty() || uncovered.back() < 45)) {
        uncovered.push_back(
            rowsInPlace(desktop.grab(window.x + kDisplayInnerX + 90, window.y + kDisplayInnerY, 140, 100)));
    }
    const Screenshot open = shoot("panel-open");
    ASSERT_FALSE(uncovered.empty());
    EXPECT_EQ(rowsInPlace(open), 45) << "the whole title should stand in the display area after the roll";
    EXPECT_TRUE(std::is_sorted(uncovered.begin(), uncovered.end()))
        << "the title's rows should appear from the bottom up, one after another; rows seen in place: "
        << ::testing::PrintToString(uncovered);
    EXPECT_GE(std::set<int>(uncovered.begin(), uncovered.end()).size(), 3u)
        << "the title should roll in over several frames, not appear at once; rows seen in place: "
        << ::testing::PrintToString(uncovered);
    EXPECT_GT(litPixels(open, 0, 0, 0, 0), 20000) << "the panel's lists and bars should show";

    // Open the sub-folder "media" in the media pane and play the video in it.
    clickAt(20, 300);
    typeToFind("media");
    desktop.key("Return");
    clickAt(200, 272);
    typeToFind("clip.avi");
    desktop.key("Return");
    const Screenshot video =
        waitForScreen("video-playing", [&](const Screenshot& shot) { return rowsInPlace(shot) < 45; });
    const Screenshot later = waitForScreen("video-later", [&](const Screenshot& shot) {
        return changedPixels(video, shot, kDisplayInnerX, kDisplayInnerY, 317, 261) > 100 &&
               changedPixels(video, shot, 0, 456, 321, 25) > 0;
    });
    EXPECT_LT(rowsInPlace(video), 45) << "the video should cover the title in the display area";
    EXPECT_GT(changedPixels(video, later, kDisplayInnerX, kDisplayInnerY, 317, 261), 100)
        << "the video's picture should move in the display area";
    EXPECT_GT(changedPixels(video, later, 0, 456, 321, 25), 0) << "the position bar's thumb should move";
    // The video covers its part of the display area whole, the decoration in the middle of
    // it included.
    EXPECT_GT(changedPixels(open, later, 122, 98, 100, 50), 1000) << "the video should cover the decoration";

    // Maximise: the viewer column comes into view.
    maximise();
    EXPECT_GT(window.width, 1000) << "the window should be maximised";
    const Screenshot wide = waitForScreen(
        "maximised", [&](const Screenshot& shot) { return at(shot, 320, 300) != kScreenBlack; });
    int frameEdge = 0;
    for (int y = 10; y < 690; ++y) {
        frameEdge += at(wide, 320, y) != kScreenBlack ? 1 : 0;
    }
    EXPECT_GT(frameEdge, 600) << "the viewer frame should show on the right";

    // Open "pictures" in the picture pane and click its first picture, pattern.bmp.
    clickAt(20, 590);
    typeToFind("pictures");
    desktop.key("Return");
    clickAt(200, 560);
    const QImage expected(QString::fromStdString(folder.path() + "/pictures/pattern.bmp"));
    ASSERT_FALSE(expected.isNull());
    const Screenshot picture = waitForScreen(
        "picture-shown", [&](const Screenshot& shot) { return pictureMismatches(shot, expected, 0) == 0; });
    // The window alone, as the README shows it.
    desktop.grab(window.x, window.y, window.width, window.height).save(artifacts + "/window.png");
    EXPECT_EQ(pictureMismatches(picture, expected, 0), 0) << "pattern.bmp should show in the viewer frame";

    // Two arrow clicks on the horizontal bar: one pixel, then a hundred more.
    clickAt(320 + 689 - 8, 704 + 8);
    clickAt(320 + 689 - 8, 704 + 8);
    const Screenshot moved = waitForScreen(
        "picture-moved", [&](const Screenshot& shot) { return pictureMismatches(shot, expected, 101) == 0; });
    EXPECT_EQ(pictureMismatches(moved, expected, 101), 0)
        << "two arrow clicks should move the picture 101 pixels to the left";

    // Peak memory of the program, idle and after the walk (the figures the README reports).
    const long walkPeak = peakMemoryKilobytes();
    RecordProperty("idle_peak_kB", std::to_string(idlePeak));
    RecordProperty("walk_peak_kB", std::to_string(walkPeak));
    std::printf("peak memory of the program: idle %ld kB, after the walk %ld kB\n", idlePeak, walkPeak);

    // The second click on the button hides the panel and closes the player.
    clickButton();
    const Screenshot closed = waitForScreen("panel-closed", [&](const Screenshot& shot) {
        return litPixels(shot, kButtonX, kButtonY, kButtonSize, kButtonSize) == 0;
    });
    EXPECT_EQ(litPixels(closed, kButtonX, kButtonY, kButtonSize, kButtonSize), 0)
        << "after the second click only the button should show again";
    EXPECT_TRUE(program->running()) << "the program ended";
}

// Every path under a folder, relative to it.
std::set<std::string> pathsUnder(const std::string& root) {
    std::set<std::string> paths;
    std::error_code failed;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
        paths.insert(std::filesystem::relative(it->path(), root).string());
    }
    return paths;
}

// Where the libraries the program runs on keep what they keep for every program: their
// caches and the runtime folder's sockets are theirs, not the program's.
bool librariesOwn(const std::string& path) {
    static const char* const kTheirs[] = {".cache/gstreamer-1.0", ".cache/fontconfig",
                                          ".cache/mesa_shader_cache", ".run"};
    for (const char* theirs : kTheirs) {
        const std::string root(theirs);
        if (path == root || path.rfind(root + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

// The program writes no file and keeps nothing between launches: after a launch that opens
// the panel, plays a video and closes again, the home folder (which is also the folder it
// runs in, with its cache and settings folders inside) holds nothing new of its own.
TEST_F(Walk, LeavesNothingOfItsOwnInTheHomeFolder) {
    const std::string home = folder.path();
    const std::vector<std::pair<const char*, std::string>> places{{"HOME", home},
                                                                  {"XDG_CACHE_HOME", home + "/.cache"},
                                                                  {"XDG_CONFIG_HOME", home + "/.config"},
                                                                  {"XDG_DATA_HOME", home + "/.local/share"},
                                                                  {"XDG_STATE_HOME", home + "/.local/state"}};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const auto& [name, value] : places) {
        const char* was = std::getenv(name);
        saved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    const auto restore = [&saved] {
        for (const auto& [name, value] : saved) {
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
    };
    std::filesystem::create_directories(home + "/.cache");
    const std::set<std::string> before = pathsUnder(home);
    startProgram();
    restore();
    ASSERT_FALSE(HasFatalFailure());
    clickButton();
    waitForScreen("panel-open", [&](const Screenshot& shot) { return rowsInPlace(shot) == 45; });
    clickAt(20, 300);
    typeToFind("media");
    desktop.key("Return");
    clickAt(200, 272);
    typeToFind("clip.avi");
    desktop.key("Return");
    waitForScreen("video-playing", [&](const Screenshot& shot) { return rowsInPlace(shot) < 45; });
    clickButton();
    waitForScreen("panel-closed", [&](const Screenshot& shot) {
        return litPixels(shot, kButtonX, kButtonY, kButtonSize, kButtonSize) == 0;
    });
    ASSERT_TRUE(program->running()) << "the program ended";
    program->stop();
    program.reset();

    std::vector<std::string> added;
    for (const std::string& path : pathsUnder(home)) {
        if (!before.count(path) && !librariesOwn(path)) {
            added.push_back(path);
        }
    }
    EXPECT_TRUE(added.empty()) << "the program left these in its home folder: "
                               << ::testing::PrintToString(added);
}

// The program has no command line: the toolkit's own options, given to it, change nothing.
TEST_F(Walk, TheToolkitsOptionsChangeNothing) {
    program = std::make_unique<Process>(
        std::vector<std::string>{VELMIRA_BINARY, "-qwindowgeometry", "900x700", "-reverse"}, folder.path(),
        desktop.environment());
    const auto place = desktop.waitForWindow("^Velmira$");
    ASSERT_TRUE(place) << "the window \"Velmira\" never appeared" << desktop.programErrors();
    EXPECT_EQ(place->width, 379);
    EXPECT_EQ(place->height, 725);
}

// What a shell runs, with what it printed (both streams) and its exit status.
std::pair<std::string, int> runShell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return {"", -1};
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// Without a display to open its window on, the program says so in one line, in Japanese and
// English, and ends with status 1: whichever platform the toolkit would use.
TEST(StartUp, WithoutADisplaySaysSoInOneLineAndEndsWithStatusOne) {
    test::TempFolder folder;
    const std::string run =
        "cd '" + folder.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    const struct {
        const char* what;
        std::string settings;
    } cases[] = {
        {"no display at all", ""},
        {"an X display that is not there", "DISPLAY=:997 QT_QPA_PLATFORM=xcb "},
        {"Wayland without a compositor", "XDG_RUNTIME_DIR='" + folder.path() + "' QT_QPA_PLATFORM=wayland "},
    };
    for (const auto& one : cases) {
        const auto [output, status] = runShell(run + one.settings + "'" + VELMIRA_BINARY + "'");
        EXPECT_EQ(status, 1) << one.what << ": " << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << one.what << ": " << output;
        EXPECT_NE(output.find("ディスプレイ"), std::string::npos) << one.what << ": " << output;
        EXPECT_NE(output.find("display"), std::string::npos) << one.what << ": " << output;
    }
}

TEST_F(Walk, BadMaterialLeavesTheWindowWorking) {
    const std::string media = folder.path() + "/media";
    const std::string pictures = folder.path() + "/pictures";
    ASSERT_TRUE(test::writeFile(media + "/bad.avi", "this is a text file, not a video\n"));
    const std::string good = test::readText(pictures + "/pattern.jpg");
    ASSERT_FALSE(good.empty());
    ASSERT_TRUE(test::writeFile(pictures + "/broken.jpg", good.substr(0, good.size() / 3)));
    std::filesystem::create_directory(folder.path() + "/secret");
    std::filesystem::permissions(folder.path() + "/secret", std::filesystem::perms::none);
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    clickButton();
    const Screenshot open =
        waitForScreen("panel-open", [&](const Screenshot& shot) { return rowsInPlace(shot) == 45; });

    // The unreadable folder: the list stays, and a notice shows over it.
    clickAt(20, 300);
    typeToFind("secret");
    desktop.key("Return");
    const Screenshot refused = waitForScreen("folder-refused", [&](const Screenshot& shot) {
        return changedPixels(open, shot, 0, 288, 153, 149) > 300;
    });
    EXPECT_GT(changedPixels(open, refused, 0, 288, 153, 149), 300)
        << "opening a folder without read permission should show a notice over the folder list";
    EXPECT_TRUE(program->running()) << "the program ended on an unreadable folder";

    // A text file named *.avi: the status line says so, and a good file plays after it.
    typeToFind("media");
    desktop.key("Return");
    clickAt(200, 272);
    typeToFind("bad.avi");
    desktop.key("Return");
    const Screenshot failed = waitForScreen("bad-video", [&](const Screenshot& shot) {
        return changedPixels(open, shot, 50, 505, 270, 20) > 50;
    });
    EXPECT_GT(changedPixels(open, failed, 50, 505, 270, 20), 50)
        << "the status line should tell why bad.avi failed";
    clickAt(200, 272);
    typeToFind("clip.avi");
    desktop.key("Return");
    const Screenshot video =
        waitForScreen("good-video", [&](const Screenshot& shot) { return rowsInPlace(shot) < 45; });
    const Screenshot later = waitForScreen("good-video-later", [&](const Screenshot& shot) {
        return changedPixels(video, shot, kDisplayInnerX, kDisplayInnerY, 317, 261) > 100;
    });
    EXPECT_GT(changedPixels(video, later, kDisplayInnerX, kDisplayInnerY, 317, 261), 100)
        << "after the bad file, a good video should play in the display area";

    // A truncated JPEG: the viewer frame shows a message; the next picture shows.
    maximise();
    clickAt(20, 590);
    const Screenshot folders = desktop.grab();
    typeToFind("pictures");
    desktop.key("Return");
    // The picture file list refilled from "pictures".
    const Screenshot before = waitForScreen("pictures-listed", [&](const Screenshot& shot) {
        return changedPixels(folders, shot, 152, 552, 169, 171) > 20;
    });
    clickAt(200, 560);  // the first entry: broken.jpg
    const Screenshot message = waitForScreen("broken-picture", [&](const Screenshot& shot) {
        return changedPixels(before, shot, 330, 10, 670, 680) > 100;
    });
    EXPECT_GT(changedPixels(before, message, 330, 10, 670, 680), 100)
        << "the viewer frame should say that broken.jpg could not be shown";
    desktop.key("Down");  // broken.jpg, pattern.bmp, ...
    const QImage expected(QString::fromStdString(pictures + "/pattern.bmp"));
    ASSERT_FALSE(expected.isNull());
    const Screenshot picture = waitForScreen(
        "good-picture", [&](const Screenshot& shot) { return pictureMismatches(shot, expected, 0) == 0; });
    EXPECT_EQ(pictureMismatches(picture, expected, 0), 0)
        << "pattern.bmp should show after the broken picture";
    EXPECT_TRUE(program->running()) << "the program ended";
}

}  // namespace
}  // namespace velmira::e2e
