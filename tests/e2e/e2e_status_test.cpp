// The player's status line as a user meets it at the size the window opens with: read from
// the screen, and read the way a screen reader reads it, over AT-SPI, from the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/Desktop.h"
#include "tests/media/avi_writer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Wait.h"
#include "tools/samples/Samples.h"

namespace velmira::e2e {
namespace {

// The player control in window coordinates, at its place in the panel.
constexpr int kPlayerX = 48, kPlayerY = 480, kPlayerWidth = 274, kPlayerHeight = 49;
// The middle of the play and the stop button, inside the player.
constexpr int kPlayButtonX = 31, kStopButtonX = 71, kButtonY = 11;

// What a screen reader asks: every object of the program's window with its role, name and
// description, one a line; or, listening, every change of a name or a description.
constexpr const char* kReader = R"(import sys, time
import pyatspi
from gi.repository import GLib

def line(role, name, description):
    print(f"{role}\t{name}\t{description}".replace("\n", " "), flush=True)

def walk(node, depth=0):
    try:
        name, description, role, count = node.name, node.description, node.getRoleName(), node.childCount
    except Exception:
        return
    if name or description:
        line(role, name, description)
    if depth < 12 and count <= 60:
        for child in node:
            if child is not None:
                walk(child, depth + 1)

if sys.argv[1] == "tree":
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == sys.argv[2]:
            walk(app)
else:
    def heard(event):
        try:
            if event.type.startswith("object:text-changed"):
                line(event.type, event.source.getRoleName(), event.any_data)
            else:
                line(event.type, event.source.name, event.source.description)
        except Exception:
            pass
    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name",
                                           "object:property-change:accessible-description",
                                           "object:text-changed:insert")
    print("listening", flush=True)
    GLib.timeout_add(int(float(sys.argv[2]) * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
)";

// Each look over AT-SPI starts a reader process, so the checks are asked a little apart.
constexpr int kReaderPollMs = 150;

template <typename Check>
bool waitFor(Check check, int timeoutMs) {
    return test::waitUntil(check, timeoutMs, kReaderPollMs);
}

class StatusLineOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "no X server with its window manager could be started";
        ASSERT_EQ(samples::writeSampleFolder(folder.path()), "");
        const std::string media = folder.path() + "/media";
        std::ofstream(media + "/bad.avi") << "this is a text file, not a video\n";
        ASSERT_EQ(test::writeAvi(media + "/zz.avi", {}), "");
        ASSERT_EQ(test::writeAvi(media + "/zzpcm.avi", {"ZZZZ", true, 30}), "");
        ASSERT_EQ(
            test::writeAvi(
                media + "/zzlong_2024年夏の旅行で撮った長い長い名前のビデオ_最終版_本当に最終版(2).avi", {}),
            "");
        artifacts = std::string(VELMIRA_E2E_ARTIFACTS) + "/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(artifacts);
        std::ofstream(tools.file("reader.py")) << kReader;
        std::filesystem::create_directories(tools.file("no-data"));
    }

    // before: a program that runs it (a tracer), with its arguments; none runs it as it is.
    void startProgram(const std::vector<std::string>& before = {}) {
        bus = std::make_unique<AccessibilityBus>(tools.file("bus"), desktop.display());
        ASSERT_TRUE(bus->ready()) << "no accessibility bus could be started";
        std::vector<std::string> environment = desktop.environment();
        environment.insert(environment.end(), bus->environment().begin(), bus->environment().end());
        // No soundfont anywhere: MIDI gets the longest message there is.
        environment.insert(
            environment.end(),
            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "XDG_DATA_HOME=" + tools.file("no-data"),
             "XDG_DATA_DIRS=" + tools.file("no-data"), "XDG_CACHE_HOME=" + tools.file("cache")});
        std::vector<std::string> command = before;
        command.emplace_back(VELMIRA_BINARY);
        program = std::make_unique<Process>(command, folder.path(), environment);
        auto place = desktop.waitForWindow("^Velmira$");
        ASSERT_TRUE(place) << "the window \"Velmira\" never appeared" << desktop.programErrors();
        window = *place;
    }

    std::vector<std::string> readerEnvironment() const { return bus->environment(); }

    // The status line as a screen reader gets it: name and description of the status bar that
    // follows the player ("プレーヤー") in the tree.
    std::pair<std::string, std::string> readStatus() {
        std::istringstream tree(
            capture({"/usr/bin/python3", tools.file("reader.py"), "tree", "Velmira"}, readerEnvironment()));
        std::string row;
        bool inPlayer = false;
        while (std::getline(tree, row)) {
            std::istringstream fields(row);
            std::string role, name, description;
            std::getline(fields, role, '\t');
            std::getline(fields, name, '\t');
            std::getline(fields, description, '\t');
            if (name == "プレーヤー") {
                inPlayer = true;
            } else if (inPlayer && role == "status bar") {
                return {name, description};
            }
        }
        return {};
    }

    // The player's time, its one label.
    std::string readTime() {
        std::istringstream tree(
            capture({"/usr/bin/python3", tools.file("reader.py"), "tree", "Velmira"}, readerEnvironment()));
        std::string row;
        bool inPlayer = false;
        while (std::getline(tree, row)) {
            std::istringstream fields(row);
            std::string role, name;
            std::getline(fields, role, '\t');
            std::getline(fields, name, '\t');
            if (name == "プレーヤー") {
                inPlayer = true;
            } else if (inPlayer && role == "label") {
                return name;
            }
        }
        return {};
    }

    void clickAt(int x, int y) { desktop.click(window.x + x, window.y + y); }
    void typeToFind(const std::string& text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        desktop.type(text);
    }

    Screenshot player() {
        return desktop.grab(window.x + kPlayerX, window.y + kPlayerY, kPlayerWidth, kPlayerHeight);
    }

    // Rows of the status line (right of the buttons) that hold dark letters, gathered into
    // the lines of text they make: each line's first and last row. The top row is left out:
    // the position bar above overlaps it.
    static std::vector<std::pair<int, int>> textLines(const Screenshot& shot) {
        std::vector<std::pair<int, int>> lines;
        for (int y = 1; y < shot.height; ++y) {
            int dark = 0;
            for (int x = 90; x < shot.width; ++x) {
                const std::uint32_t p = shot.pixel(shot.originX + x, shot.originY + y);
                dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300 ? 1 : 0;
            }
            if (dark > 0) {
                if (!lines.empty() && lines.back().second == y - 1) {
                    lines.back().second = y;
                } else {
                    lines.emplace_back(y, y);
                }
            }
        }
        return lines;
    }

    Desktop desktop;
    test::TempFolder folder;
    test::TempFolder tools;
    std::string artifacts;
    std::unique_ptr<AccessibilityBus> bus;
    std::unique_ptr<Process> program;
    WindowPlace window;
};

TEST_F(StatusLineOnScreen, EveryMessageIsWholeOnTheLineAndReadByAScreenReader) {
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(window.width, 379);
    ASSERT_EQ(window.height, 725);
    clickAt(24, 504);  // CLICK HERE opens the panel, and kiken.wav plays
    ASSERT_TRUE(
        waitFor([&] { return readStatus().first.rfind("再生終了: \u2068kiken.wav\u2069", 0) == 0; }, 15000))
        << "the status line as read: " << readStatus().first;

    // A reader tells the panes apart: each list and box by a name of its own.
    {
        const std::string tree =
            capture({"/usr/bin/python3", tools.file("reader.py"), "tree", "Velmira"}, readerEnvironment());
        for (const char* control : {"combo box\tメディアのドライブ\t", "combo box\t画像のドライブ\t",
                                    "combo box\tメディアのフィルター\t", "combo box\t画像のフィルター\t",
                                    "\tメディアのフォルダー\t", "\t画像のフォルダー\t",
                                    "\tメディアのファイル\t", "\t画像のファイル\t"}) {
            EXPECT_NE(tree.find(control), std::string::npos) << control << " in\n" << tree;
        }
    }

    // A listener, as a screen reader has one, hears the next changes of the line.
    const std::string heard = tools.file("heard.txt");
    Process listener(
        {"sh", "-c", "exec /usr/bin/python3 \"$0\" listen 60 > \"$1\"", tools.file("reader.py"), heard}, "",
        readerEnvironment());
    ASSERT_TRUE(waitFor([&] { return test::readText(heard).find("listening") != std::string::npos; }, 10000));

    clickAt(20, 300);
    typeToFind("media");
    desktop.key("Return");
    const struct {
        const char* typed;
        const char* shown;  // the line as read; ends where its text may go on
        bool whole;         // the line is exactly this
        int lines;          // at least this many lines of text on the screen
    } cases[] = {
        {"bad.avi", "再生できません: \u2068bad.avi\u2069（ファイルの形式を判別できません）", true, 1},
        {"zz.avi",
         "再生できません: \u2068zz.avi\u2069（この形式の映像を再生する部品がありません: "
         "\u2068video/x-avi-unknown\u2069）",
         true, 2},
        {"tune.mid",
         "MIDI を再生できません: \u2068tune.mid\u2069（音源のサウンドフォントがありません。sounds/sf2 "
         "に置いてください）",
         true, 3},
        {"zzl", "（この形式の映像を再生する部品がありません: \u2068video/x-avi-unknown\u2069）", false, 3},
        {"zzpcm.avi",
         "再生中: \u2068zzpcm.avi\u2069（この形式の映像を再生する部品がありません: "
         "\u2068video/x-avi-unknown\u2069）",
         true, 2},
    };
    int shot = 0;
    Screenshot previousLine = player();
    for (const auto& one : cases) {
        SCOPED_TRACE(one.typed);
        clickAt(200, 272);
        typeToFind(one.typed);
        desktop.key("Return");
        std::pair<std::string, std::string> status;
        const bool reached = waitFor(
            [&] {
                status = readStatus();
                const bool opening = status.first.rfind("開いています", 0) == 0 ||
                                     status.first.find("kiken") != std::string::npos;
                return !opening && (one.whole ? status.first == one.shown
                                              : status.first.find(one.shown) != std::string::npos);
            },
            15000);
        EXPECT_TRUE(reached) << "the status line as read: " << status.first;
        // The description carries the whole path; the line itself the bare name.
        EXPECT_NE(status.second.find(folder.path() + "/media/"), std::string::npos) << status.second;
        EXPECT_EQ(status.first.find(folder.path()), std::string::npos) << status.first;
        // The screen follows the accessible text by a repaint: the line shows a new text.
        Screenshot line;
        test::waitUntil(
            [&] {
                line = player();
                return line.valid() && line.rgb != previousLine.rgb &&
                       int(textLines(line).size()) >= one.lines;
            },
            5000, 50);
        ASSERT_TRUE(line.valid());
        previousLine = line;
        line.save(artifacts + "/" + std::to_string(++shot) + "-" + one.typed + ".png");
        desktop.grab(window.x, window.y, window.width, window.height)
            .save(artifacts + "/window-" + std::to_string(shot) + "-" + one.typed + ".png");
        const auto rows = textLines(line);
        EXPECT_GE(int(rows.size()), one.lines) << "lines of text seen on the status line";
        ASSERT_FALSE(rows.empty());
        EXPECT_GT(rows.front().first, 1) << "the first line is cut at the top";
        EXPECT_LT(rows.back().second, kPlayerHeight - 1) << "the last line is cut at the bottom";
    }

    // zzpcm.avi plays on. Stop, then play: the same file plays again from its start.
    clickAt(kPlayerX + kStopButtonX, kPlayerY + kButtonY);
    EXPECT_TRUE(waitFor(
        [&] {
            return readStatus().first ==
                   "停止しました: \u2068zzpcm.avi\u2069（再生ボタンで最初から再生します）";
        },
        10000))
        << "after stop: " << readStatus().first;
    clickAt(kPlayerX + kPlayButtonX, kPlayerY + kButtonY);
    EXPECT_TRUE(waitFor(
        [&] {
            return readStatus().first.rfind(
                       "再生中: \u2068zzpcm.avi\u2069（この形式の映像を再生する部品がありません", 0) == 0;
        },
        10000))
        << "after play: " << readStatus().first;
    std::string time;
    EXPECT_TRUE(waitFor(
        [&] {
            time = readTime();
            return time == "0:01 / 0:30" || time == "0:02 / 0:30";
        },
        10000))
        << "the time as read: " << time;
    EXPECT_TRUE(program->running());

    // Without a sound device, the mark beside the time says so, once, in words a reader gets.
    EXPECT_NE(capture({"/usr/bin/python3", tools.file("reader.py"), "tree", "Velmira"}, readerEnvironment())
                  .find("status bar\t音声デバイスがないため、音なしで再生します"),
              std::string::npos);

    listener.stop();
    const std::string events = test::readText(heard);
    // Each new message comes as a change of the status bar's text that carries its words, so
    // a reader speaks it where the user is.
    EXPECT_NE(events.find("object:text-changed:insert\tstatus bar\t再生できません: "
                          "\u2068bad.avi\u2069（ファイルの形式を判別できません）"),
              std::string::npos)
        << events;
    EXPECT_NE(events.find("object:property-change:accessible-name\t再生できません: \u2068bad.avi"),
              std::string::npos)
        << events;
    EXPECT_NE(
        events.find("object:property-change:accessible-description\t再生できません: \u2068zz.avi\u2069"),
        std::string::npos)
        << events;
}

// A name that reads as markup, under the pointer: the status line's tooltip shows it as its own
// characters and opens nothing it names. It names a FIFO that nobody writes, on which the window
// would wait for good were the tooltip to read it as a picture.
TEST_F(StatusLineOnScreen, ANameThatReadsAsMarkupOpensNothingItNamesWhenItsTooltipShows) {
    const std::string trap = tools.file("trap.fifo");
    ASSERT_EQ(::mkfifo(trap.c_str(), 0600), 0);
    std::string path;  // a name may not hold "/", but it may hold "&#47;"
    for (const char letter : trap) {
        path += letter == '/' ? std::string("&#47;") : std::string(1, letter);
    }
    const std::string name = "<img src=" + path + ">.wav";
    ASSERT_LT(name.size(), 256u);
    std::ofstream(folder.path() + "/media/" + name) << "not a sound\n";
    const std::string calls = tools.file("calls.txt");
    startProgram({"strace", "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", calls});
    ASSERT_FALSE(HasFatalFailure());
    clickAt(24, 504);
    ASSERT_TRUE(
        waitFor([&] { return readStatus().first.rfind("再生終了: \u2068kiken.wav\u2069", 0) == 0; }, 20000))
        << "the status line as read: " << readStatus().first;
    clickAt(20, 300);
    typeToFind("media");
    desktop.key("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clickAt(200, 272);  // the first entry: "<" sorts before every letter
    desktop.key("Return");
    ASSERT_TRUE(
        waitFor([&] { return readStatus().first.find("\u2068<img src=&#47;") != std::string::npos; }, 15000))
        << "the status line as read: " << readStatus().first;

    // The pointer rests on the status line until its tooltip shows, and a while longer.
    capture({"xdotool", "mousemove", std::to_string(window.x + kPlayerX + 200),
             std::to_string(window.y + kPlayerY + 25)},
            desktop.environment());
    std::string tree;
    EXPECT_TRUE(waitFor(
        [&] {
            tree = capture({"/usr/bin/python3", tools.file("reader.py"), "tree", "Velmira"},
                           readerEnvironment());
            return tree.find("tool tip\t") != std::string::npos;
        },
        10000))
        << "no tooltip showed; the tree:\n"
        << tree;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_NE(tree.find("tool tip\t再生できません: \u2068" + folder.path() + "/media/<img src=&#47;"),
              std::string::npos)
        << tree;

    // The window still answers, and nothing opened the FIFO itself (the file's own name holds
    // its path, escaped, and is opened as the file it is).
    EXPECT_NE(readStatus().first.find("<img src="), std::string::npos);
    EXPECT_TRUE(program->running());
    const std::string traced = test::readText(calls);
    EXPECT_NE(traced.find("kiken.wav"), std::string::npos) << "the tracer saw no open at all";
    const std::size_t at = traced.find('"' + trap + '"');
    EXPECT_EQ(at, std::string::npos) << traced.substr(traced.rfind('\n', at) + 1, 300);
}

}  // namespace
}  // namespace velmira::e2e
