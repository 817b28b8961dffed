// A damaged picture clicked at the window's opening size: the notice that says so shows over
// the picture file list, inside the window as it opens, read back from the screen; and a
// screen reader, on a session bus and accessibility bus of the test's own, gets its text
// and hears it change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/e2e/Desktop.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Wait.h"
#include "tools/samples/Samples.h"

namespace velmira::e2e {
namespace {

// The picture file list at the opening size, in window coordinates.
constexpr int kListX = 152, kListY = 552, kListWidth = 169, kListHeight = 171;
// The picture folder list beside it.
constexpr int kFoldersX = 0, kFoldersY = 576, kFoldersWidth = 153, kFoldersHeight = 123;
// The notice: yellow text on a dark red ground.
constexpr std::uint32_t kNoticeGround = 0x601010;

struct NoticePixels {
    int ground = 0;
    int text = 0;  // yellowish: red and green high, blue low
};

NoticePixels noticePixels(const Screenshot& shot, const WindowPlace& window) {
    NoticePixels found;
    for (int y = kListY; y < kListY + kListHeight; ++y) {
        for (int x = kListX; x < kListX + kListWidth; ++x) {
            const std::uint32_t pixel = shot.pixel(window.x + x, window.y + y);
            const int red = int(pixel >> 16), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
            found.ground += pixel == kNoticeGround ? 1 : 0;
            found.text += red > 0xC0 && green > 0xC0 && blue < 0x60 ? 1 : 0;
        }
    }
    return found;
}

int changedPixels(const Screenshot& a, const Screenshot& b, const WindowPlace& window, int left, int top,
                  int width, int height) {
    int changed = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            changed += a.pixel(window.x + x, window.y + y) != b.pixel(window.x + x, window.y + y) ? 1 : 0;
        }
    }
    return changed;
}

// Waits until the screen differs from `before` in more than `least` pixels of the rectangle.
bool waitForChange(Desktop& desktop, const Screenshot& before, const WindowPlace& window, int left, int top,
                   int width, int height, int least) {
    return test::waitUntil(
        [&] { return changedPixels(before, desktop.grab(), window, left, top, width, height) > least; },
        10000, 50);
}

// CLICK HERE opens the panel; then the picture pane's folder list opens "pictures", whose
// first file is broken.jpg. Each step starts once the screen shows the one before it.
void openThePictures(Desktop& desktop, const WindowPlace& window) {
    const auto clickAt = [&](int x, int y) { desktop.click(window.x + x, window.y + y); };
    const Screenshot closed = desktop.grab();
    clickAt(24, 504);
    EXPECT_TRUE(waitForChange(desktop, closed, window, kFoldersX, kFoldersY, kFoldersWidth, kFoldersHeight,
                              kFoldersWidth * kFoldersHeight / 2))
        << "the panel's picture folder list never showed";
    const Screenshot open = desktop.grab();
    clickAt(20, 590);
    // The click moves the folder list's selection; should it already stand there, the
    // typing that follows still reaches the list, which has the focus from the click.
    waitForChange(desktop, open, window, kFoldersX, kFoldersY, kFoldersWidth, kFoldersHeight, 20);
    const Screenshot chosen = desktop.grab();
    desktop.type("pictures");
    desktop.key("Return");
    EXPECT_TRUE(waitForChange(desktop, chosen, window, kListX, kListY, kListWidth, kListHeight, 20))
        << "the picture file list never showed the folder \"pictures\"";
}

// The sample folder, with "pictures" holding broken.jpg first: pattern.jpg's first third.
void writeSamplesWithABrokenPicture(const test::TempFolder& folder) {
    ASSERT_EQ(samples::writeSampleFolder(folder.path()), "");
    const std::string pictures = folder.path() + "/pictures";
    const std::string good = test::readText(pictures + "/pattern.jpg");
    ASSERT_GT(good.size(), 100u);
    ASSERT_TRUE(test::writeFile(pictures + "/broken.jpg", good.substr(0, good.size() / 3)));
}

TEST(PictureNotice, ADamagedPictureIsToldOverTheFileListAtTheOpeningSize) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << "no X server with its window manager could be started";
    test::TempFolder folder;
    writeSamplesWithABrokenPicture(folder);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string artifacts = std::string(VELMIRA_E2E_ARTIFACTS) + "/PictureNotice";
    std::filesystem::create_directories(artifacts);

    const std::unique_ptr<Process> program = desktop.startProgram(VELMIRA_BINARY, folder.path());
    const auto place = desktop.waitForWindow("^Velmira$");
    ASSERT_TRUE(place) << "the window \"Velmira\" never appeared" << desktop.programErrors();
    const WindowPlace window = *place;
    ASSERT_EQ(window.width, 379);
    ASSERT_EQ(window.height, 725);

    const auto clickAt = [&](int x, int y) { desktop.click(window.x + x, window.y + y); };
    // Takes screenshots until one passes the check, or the time is up; gives the last one.
    const auto waitFor = [&](auto check) {
        Screenshot shot;
        test::waitUntil([&] { return check(shot = desktop.grab()); }, 10000, 100);
        return shot;
    };

    openThePictures(desktop, window);
    const Screenshot before = desktop.grab();
    EXPECT_EQ(noticePixels(before, window).ground, 0) << "no notice before the click";

    clickAt(200, 560);
    const Screenshot told =
        waitFor([&](const Screenshot& shot) { return noticePixels(shot, window).text > 150; });
    desktop.grab(window.x, window.y, window.width, window.height).save(artifacts + "/picture-notice.png");
    const NoticePixels notice = noticePixels(told, window);
    // A notice of three or four lines across the list's width, its text readable on it.
    EXPECT_GT(notice.ground, 3000) << "a notice should cover the foot of the picture file list";
    EXPECT_GT(notice.text, 150) << "the notice should carry text";

    // The next good picture takes it away.
    desktop.key("Down");
    const Screenshot gone =
        waitFor([&](const Screenshot& shot) { return noticePixels(shot, window).ground == 0; });
    EXPECT_EQ(noticePixels(gone, window).ground, 0) << "a good picture should take the notice away";
    EXPECT_TRUE(program->running()) << "the program ended";
}

// As Python's repr() prints it: the marks that set the name apart are escaped.
constexpr const char* kBrokenNotice =
    "画像を表示できません: \\u2068broken.jpg\\u2069（ファイルが途中で切れています）";

// Prints every change of an accessible name or description, and every text announced with the
// words it carries, as a screen reader hears them.
constexpr const char* kListener = R"(
import pyatspi, sys
def heard(event):
    try:
        if event.type.startswith("object:text-changed"):
            print(event.type, event.source.getRoleName(), repr(event.any_data), flush=True)
        else:
            print(event.type, event.source.getRoleName(), repr(event.source.name), repr(event.source.description), flush=True)
    except Exception as error:
        print("error", error, flush=True)
pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name",
                                       "object:property-change:accessible-description",
                                       "object:text-changed:insert")
print("listening", flush=True)
pyatspi.Registry.start()
)";

// Prints the program's accessible tree, a node a line: role, name, description.
constexpr const char* kTree = R"(
import pyatspi
def walk(node, depth):
    print(node.getRoleName(), repr(node.name), repr(node.description))
    if depth < 12:
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1)
desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    application = desktop.getChildAtIndex(i)
    if application is not None and application.name == "Velmira":
        walk(application, 0)
)";

TEST(PictureNotice, AScreenReaderGetsTheNoticeAndHearsItChange) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << "no X server with its window manager could be started";
    test::TempFolder folder;
    writeSamplesWithABrokenPicture(folder);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string bus = folder.path() + "/session-bus";
    std::ofstream(folder.path() + "/listen.py") << kListener;
    std::ofstream(folder.path() + "/tree.py") << kTree;

    // A session bus of the test's own, the accessibility bus on it, and the program told that
    // a screen reader is there.
    Process sessionBus({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus}, folder.path(),
                       desktop.environment());
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(bus); })) << "dbus-daemon did not start";
    std::vector<std::string> environment = desktop.environment();
    environment.insert(environment.end(),
                       {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                        "HOME=" + folder.path(), "XDG_RUNTIME_DIR=" + folder.path()});
    Process accessibilityBus({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, folder.path(),
                             environment);
    Process listener({"sh", "-c", "exec /usr/bin/python3 listen.py > heard.txt 2>&1"}, folder.path(),
                     environment);
    const std::string heard = folder.path() + "/heard.txt";
    ASSERT_TRUE(test::waitUntil([&] { return test::readText(heard).find("listening") != std::string::npos; }))
        << "the screen reader's stand-in did not start: " << test::readText(heard);
    Process program({VELMIRA_BINARY}, folder.path(), environment);
    const auto place = desktop.waitForWindow("^Velmira$");
    ASSERT_TRUE(place) << "the window \"Velmira\" never appeared" << desktop.programErrors();
    const WindowPlace window = *place;
    const auto clickAt = [&](int x, int y) { desktop.click(window.x + x, window.y + y); };

    openThePictures(desktop, window);
    clickAt(200, 560);  // broken.jpg

    EXPECT_TRUE(test::waitUntil([&] {
        return test::readText(heard).find(kBrokenNotice) != std::string::npos;
    })) << "no change of a name or description carried the notice; heard:\n"
        << test::readText(heard);
    const std::string tree = capture({"/usr/bin/python3", folder.path() + "/tree.py"}, environment);
    EXPECT_NE(tree.find(std::string("list '画像のファイル' '") + kBrokenNotice + "'"), std::string::npos)
        << "the picture file list should describe the notice; the tree:\n"
        << tree;
    // The notice itself is an alert, and its words came as a change of its text.
    EXPECT_NE(
        test::readText(heard).find(std::string("object:text-changed:insert alert '") + kBrokenNotice + "'"),
        std::string::npos)
        << test::readText(heard);
    EXPECT_TRUE(program.running()) << "the program ended";
}

}  // namespace
}  // namespace velmira::e2e
