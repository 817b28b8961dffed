// Through a screen reader alone, in the real program: the button opens the panel, a file of
// the media file list is selected and becomes the current one, and its double-click plays it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/Desktop.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Wait.h"
#include "tools/samples/Samples.h"

namespace velmira::e2e {
namespace {

// A screen reader's stand-in: every step by AT-SPI actions and states, never by the mouse or
// the keyboard; it prints what it found, a step a line.
constexpr const char* kReader = R"(import time
import pyatspi

def find(node, role, name, depth=0):
    try:
        if node.getRoleName() == role and node.name == name:
            return node
        if depth > 12 or node.childCount > 200:
            return None
        for child in node:
            if child is not None:
                found = find(child, role, name, depth + 1)
                if found is not None:
                    return found
    except Exception:
        pass
    return None

def status(node, depth=0):
    try:
        said = node.name or ""
        if node.getRoleName() == "status bar" and "chime.wav" in said and said.startswith("再生"):
            return node.name
        if depth < 12 and node.childCount <= 60:
            for child in node:
                if child is not None:
                    found = status(child, depth + 1)
                    if found:
                        return found
    except Exception:
        pass
    return None

def act(node, name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    print("actions", names, flush=True)
    action.doAction(names.index(name))

app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "Velmira")
act(find(app, "push button", "CLICK HERE"), "Press")
files = None
for _ in range(50):
    files = find(app, "list", "メディアのファイル")
    if files is not None and files.childCount > 0:
        break
    time.sleep(0.2)
item = next(files.getChildAtIndex(i) for i in range(files.childCount) if files.getChildAtIndex(i).name == "chime.wav")
act(item, "Toggle")
time.sleep(0.3)
print("selected", item.getState().contains(pyatspi.STATE_SELECTED), flush=True)
act(item, "DoubleClick")
for _ in range(50):
    said = status(app)
    if said:
        print("status", said, flush=True)
        break
    time.sleep(0.2)
)";

// The objects are destroyed in reverse order of declaration, so the program ends before the buses
// it talks to, then the folders go, and the X server goes last. Keep that order when adding one.
TEST(ScreenReader, SelectsAFileAndPlaysItThroughTheAccessibilityInterfaceAlone) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << "no X server with its window manager could be started";
    test::TempFolder folder;
    ASSERT_EQ(samples::writeSampleFolder(folder.path()), "");
    // Pressing CLICK HERE already plays kiken.wav, so the file to choose needs a name of its own:
    // a status line naming chime.wav can't come from that first press.
    std::filesystem::copy_file(folder.path() + "/kiken.wav", folder.path() + "/chime.wav");
    test::TempFolder tools;
    std::ofstream(tools.file("reader.py")) << kReader;

    const std::string bus = tools.file("session-bus");
    // With --nofork the daemon stays the child that Process started, so it ends with this object
    // instead of living on in the background.
    Process sessionBus({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus}, tools.path(),
                       desktop.environment());
    // The socket file appears once the daemon has bound its address; the launcher and the program
    // below both connect to it, so neither may start earlier.
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(bus); })) << "dbus-daemon did not start";
    std::vector<std::string> environment = desktop.environment();
    // Qt normally turns its AT-SPI bridge on only when assistive technology is announced; the
    // ALWAYS_ON variable exposes the program's tree without that.
    environment.insert(environment.end(),
                       {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                        "HOME=" + folder.path(), "XDG_RUNTIME_DIR=" + tools.path()});
    Process accessibilityBus({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, tools.path(),
                             environment);
    // Started through Process because startProgram() has no parameter for the bus variables.
    Process program({VELMIRA_BINARY}, folder.path(), environment);
    // The reader looks the application up once, without retrying, so the window has to be there
    // before it runs.
    ASSERT_TRUE(desktop.waitForWindow("^Velmira$"))
        << "the window \"Velmira\" never appeared" << desktop.programErrors();

    // Only standard output comes back, so a step that raises an exception in the script shows here
    // as its missing line.
    const std::string heard = capture({"/usr/bin/python3", tools.file("reader.py")}, environment);
    // This matches Python's print of the item's action list, so the order of the names counts too.
    EXPECT_NE(heard.find("'Press', 'DoubleClick', 'Toggle'"), std::string::npos)
        << "a file list item should offer the click, the double-click and the selection; heard:\n"
        << heard;
    EXPECT_NE(heard.find("selected True"), std::string::npos) << heard;
    // The reader looks up to 50 times, 0.2 s apart, and prints no status line if none names
    // chime.wav.
    EXPECT_NE(heard.find("status 再生"), std::string::npos)
        << "the double-click's action should play chime.wav; heard:\n"
        << heard;
    EXPECT_TRUE(program.running()) << "the program ended";
}

}  // namespace
}  // namespace velmira::e2e
