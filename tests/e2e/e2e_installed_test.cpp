// The program as the Debian package installs it, started the way the desktop's menu starts
// it: the launcher's command in the launcher's folder. The package check extracts the
// package it made and runs this test on it (VELMIRA_PACKAGE_ROOT names the extracted root).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/e2e/Desktop.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Wait.h"

namespace velmira::e2e {
namespace {

// The button "CLICK HERE", in window coordinates.
constexpr int kButtonX = 24, kButtonY = 504;

// Every object of the program's window with its role and name, one a line, as a screen
// reader asks them over AT-SPI.
constexpr const char* kReader = R"(import sys
import pyatspi

def walk(node, depth=0):
    try:
        name, role, count = node.name, node.getRoleName(), node.childCount
    except Exception:
        return
    if name:
        print(f"{role}\t{name}".replace("\n", " "), flush=True)
    if depth < 12 and count <= 60:
        for child in node:
            if child is not None:
                walk(child, depth + 1)

for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == sys.argv[1]:
        walk(app)
)";

// The value of a key of the launcher's [Desktop Entry] group, or empty.
std::string entryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// Every file under a folder with its size: what a program that writes nothing leaves alone.
std::map<std::string, std::uintmax_t> filesUnder(const std::string& folder) {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        files[item.path().string()] = item.is_regular_file() ? item.file_size() : 0;
    }
    return files;
}

TEST(InstalledPackage, TheLauncherStartsTheProgramWhereTheFirstPressPlaysItsSound) {
    const char* given = std::getenv("VELMIRA_PACKAGE_ROOT");
    if (!given) {
        GTEST_SKIP() << "the package check runs this on the package it has extracted";
    }
    const std::string root = given;
    const std::string entry = test::readText(root + "/usr/share/applications/org.velmira.Velmira.desktop");
    const std::string command = entryValue(entry, "Exec");
    const std::string path = entryValue(entry, "Path");
    ASSERT_EQ(command, "velmira") << "the launcher's command";
    ASSERT_EQ(path.rfind('/', 0), 0u) << "the launcher names no folder of its own to start in: " << path;
    const std::string start = root + path;
    ASSERT_TRUE(std::filesystem::is_regular_file(start + "/kiken.wav")) << start;
    const auto before = filesUnder(start);

    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << "no X server with its window manager could be started";
    test::TempFolder home;
    AccessibilityBus bus(home.file("bus"), desktop.display());
    ASSERT_TRUE(bus.ready()) << "no accessibility bus could be started";
    std::ofstream(home.file("reader.py")) << kReader;
    std::vector<std::string> environment = desktop.environment();
    environment.insert(environment.end(), bus.environment().begin(), bus.environment().end());
    environment.insert(environment.end(),
                       {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "HOME=" + home.path(),
                        "XDG_CACHE_HOME=" + home.file(".cache"), "XDG_CONFIG_HOME=" + home.file(".config")});
    // The menu runs the command as it stands, found in the package's bin folder.
    Process program({root + "/usr/bin/" + command}, start, environment);
    const auto window = desktop.waitForWindow("^Velmira$");
    ASSERT_TRUE(window) << "the window \"Velmira\" never appeared" << desktop.programErrors();

    // The status line, as a screen reader reads it: the status bar after the player.
    const auto readStatus = [&] {
        std::istringstream tree(
            capture({"/usr/bin/python3", home.file("reader.py"), "Velmira"}, bus.environment()));
        std::string row;
        bool inPlayer = false;
        while (std::getline(tree, row)) {
            const std::string role = row.substr(0, row.find('\t'));
            std::string name = row.substr(row.find('\t') + 1);
            if (name == "プレーヤー") {
                inPlayer = true;
            } else if (inPlayer && role == "status bar") {
                return name;
            }
        }
        return std::string();
    };
    desktop.click(window->x + kButtonX, window->y + kButtonY);
    std::string status;
    test::waitUntil(
        [&] {
            status = readStatus();
            // Opening and playing lead on to the end; any other line about kiken.wav is final.
            return status.find("kiken.wav") != std::string::npos && status.rfind("開いています", 0) != 0 &&
                   status.rfind("再生中: ", 0) != 0;
        },
        20000, 150);
    EXPECT_EQ(status.rfind("再生終了: \u2068kiken.wav\u2069", 0), 0u)
        << "the status line after the first press: " << status;
    EXPECT_TRUE(program.running());
    EXPECT_EQ(filesUnder(start), before) << "the program changed the folder it was started in";
}

}  // namespace
}  // namespace velmira::e2e
