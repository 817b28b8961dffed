// The program as a user meets it: the real executable on an X server of its own, driven by
// real input events and read back from screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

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
        ASSERT_TRUE(desktop.ready()) << "no X server could be started";
        ASSERT_EQ(samples::writeSampleFolder(folder.path()), "");
        artifacts = std::string(VELMIRA_E2E_ARTIFACTS) + "/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(artifacts);
    }

    // Starts the program in the sample folder (as an ordinary user when the test is root).
    void startProgram() {
        program = desktop.startProgram(VELMIRA_BINARY, folder.path());
        auto place = desktop.waitForWindow("^Velmira$");
        ASSERT_TRUE(place) << "the window \"Velmira\" never appeared";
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
    // The decoration and the caption lie on the display area: they stay over the video as
    // they were over the title.
    EXPECT_EQ(changedPixels(open, later, 122, 98, 100, 50), 0) << "the decoration should stay over the video";
    EXPECT_EQ(changedPixels(open, later, 42, 250, 233, 17), 0) << "the caption should stay over the video";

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

// The program keeps its button as it drew it, and the next launch shows what it kept before
// its fonts are loaded; once they are, it finds the kept button still right and leaves the
// file alone.
TEST_F(Walk, TheNextLaunchShowsTheButtonTheFirstKept) {
    const std::string face = folder.path() + "/.cache/Velmira/button-face";
    const auto buttonShows = [&](const Screenshot& shot) {
        return litPixels(shot, kButtonX, kButtonY, kButtonSize, kButtonSize) == 0 &&
               litPixels(shot, 0, 0, 0, 0) > 200;
    };
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    const Screenshot first = waitForScreen("first-launch", buttonShows);
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(face); }, 30000))
        << "the first launch should keep its button in " << face;
    program->stop();
    struct stat kept {};
    ASSERT_EQ(::stat(face.c_str(), &kept), 0);
    const std::string keptBytes = test::readText(face);

    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    const Screenshot next = waitForScreen("next-launch", buttonShows);
    // The click comes after the kept button has been checked against a drawn one.
    clickButton();
    waitForScreen("next-launch-open", [&](const Screenshot& shot) { return rowsInPlace(shot) == 45; });
    int differing = 0;
    for (int y = kButtonY; y < kButtonY + kButtonSize; ++y) {
        for (int x = kButtonX; x < kButtonX + kButtonSize; ++x) {
            differing += at(first, x, y) != at(next, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "both launches should show the same button";
    struct stat after {};
    ASSERT_EQ(::stat(face.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, kept.st_ino) << "a kept button that is still right should not be written again";
    EXPECT_EQ(test::readText(face), keptBytes);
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
