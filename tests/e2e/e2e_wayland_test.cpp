// The real program under a Wayland compositor of the test's own: weston on its headless
// back end, drawing with pixman so that its screenshots hold what clients show.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/e2e/Desktop.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Wait.h"

namespace velmira::e2e {
namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 1024;
// The window opens at 379 × 725, black but for its button at 0, 480, 49 × 49.
constexpr int kWindowWidth = 379, kWindowHeight = 725;
constexpr int kButtonX = 0, kButtonY = 480, kButtonSize = 49;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The rectangle of the rows that hold a long run of pure black, bounding those runs: the
// window's client area, and not the black of the compositor's small icons.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};
Box blackBox(const QImage& screen) {
    constexpr int kLongRun = 100;
    int left = screen.width(), top = screen.height(), right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width();) {
            int end = x;
            while (end < screen.width() && (row[end] & 0xFFFFFFu) == 0) {
                ++end;
            }
            if (end - x >= kLongRun) {
                left = std::min(left, x);
                right = std::max(right, end - 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            x = end + 1;
        }
    }
    return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

// The objects an AT-SPI call names in its answer: (bus name, object path) pairs; GLib writes
// the type, "objectpath", before the first of a list only.
std::vector<std::pair<std::string, std::string>> objectsIn(const std::string& answer) {
    static const std::regex pair(R"(\('([^']+)', (?:objectpath )?'([^']+)'\))");
    std::vector<std::pair<std::string, std::string>> objects;
    for (auto it = std::sregex_iterator(answer.begin(), answer.end(), pair); it != std::sregex_iterator();
         ++it) {
        objects.emplace_back((*it)[1], (*it)[2]);
    }
    return objects;
}

// The one quoted text of an answer such as (<'Velmira'>,).
std::string textIn(const std::string& answer) {
    static const std::regex quoted(R"(<'((?:[^'\\]|\\.)*)'>)");
    std::smatch found;
    return std::regex_search(answer, found, quoted) ? found[1].str() : std::string();
}

// The compositor and the buses start helpers of their own, which outlive them for a moment;
// this process takes them in as they are orphaned and reaps them at the end, so none is
// left behind as a zombie.
class OrphanReaper {
public:
    OrphanReaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~OrphanReaper() {
        for (int i = 0; i < 100 && waitpid(-1, nullptr, WNOHANG) >= 0; ++i) {
            sleepMs(10);
        }
    }
};

class Wayland : public ::testing::Test {
protected:
    OrphanReaper reaper;  // first in, so it is the last to go
    void SetUp() override {
        runtime = folder.file("run");
        std::filesystem::create_directory(runtime);
        chmod(runtime.c_str(), 0700);
        shots = folder.file("shots");
        std::filesystem::create_directory(shots);
        compositor = std::make_unique<Process>(
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                                     "--width=" + std::to_string(kScreenWidth),
                                     "--height=" + std::to_string(kScreenHeight), "--socket=" + kSocket,
                                     "--idle-time=0", "--log=" + folder.file("weston.log")},
            folder.path(), std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime});
        test::waitUntil(
            [&] { return std::filesystem::exists(runtime + "/" + kSocket) || !compositor->running(); }, 15000,
            20);
        if (!compositor->running()) {
            GTEST_SKIP() << "weston could not start on this machine (is the package weston installed?): "
                         << test::readText(folder.file("weston.log"));
        }
        // The socket comes before the compositor has its outputs and its screenshooter: it is
        // ready once a screenshot can be taken.
        const bool ready = test::waitUntil([&] { return !screenshot().isNull(); }, 15000, 50);
        ASSERT_TRUE(ready) << "weston started but took no screenshot: "
                           << test::readText(folder.file("weston.log"));
    }

    // What a Wayland client needs, and nothing of an X server to fall back to.
    std::vector<std::string> environment() const {
        return {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=" + kSocket,
                "QT_QPA_PLATFORM=wayland",    "DISPLAY=",
                "HOME=" + folder.path(),      "XDG_CONFIG_HOME=" + folder.file("config")};
    }

    // A screenshot through weston's own screenshooter; a null image when none could be taken.
    QImage screenshot() {
        for (const auto& old : std::filesystem::directory_iterator(shots)) {
            std::filesystem::remove(old.path());
        }
        capture({"sh", "-c", "cd \"$0\" && exec weston-screenshooter", shots}, environment());
        for (const auto& shot : std::filesystem::directory_iterator(shots)) {
            return QImage(QString::fromStdString(shot.path().string())).convertToFormat(QImage::Format_RGB32);
        }
        return {};
    }

    // A session bus of the test's own with the accessibility bus on it, as a desktop
    // session has them; the address of the accessibility bus, or empty.
    std::string startAccessibilityBus() {
        int ends[2];
        if (pipe(ends) != 0) {
            return {};
        }
        sessionBus = std::make_unique<Process>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=3"},
            folder.path(), std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime}, ends[1]);
        close(ends[1]);
        std::string address;
        char letter = 0;
        while (read(ends[0], &letter, 1) == 1 && letter != '\n') {
            address += letter;
        }
        close(ends[0]);
        if (address.empty()) {
            return {};
        }
        sessionAddress = "DBUS_SESSION_BUS_ADDRESS=" + address;
        busLauncher = std::make_unique<Process>(
            std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
            folder.path(), std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime, sessionAddress});
        for (int i = 0; i < 750; ++i) {
            const std::string answer =
                capture({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                         "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"},
                        {sessionAddress});
            static const std::regex quoted(R"(\('([^']+)',\))");
            std::smatch found;
            if (std::regex_search(answer, found, quoted)) {
                return found[1].str();
            }
            sleepMs(20);
        }
        return {};
    }

    std::string call(const std::string& bus, const std::string& object,
                     const std::vector<std::string>& method) {
        std::vector<std::string> command{"gdbus", "call",          "--address", accessibilityBus, "--dest",
                                         bus,     "--object-path", object,      "--method"};
        command.insert(command.end(), method.begin(), method.end());
        return capture(command, {});
    }
    std::string nameOf(const std::pair<std::string, std::string>& object) {
        return textIn(call(object.first, object.second,
                           {"org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name"}));
    }
    std::vector<std::pair<std::string, std::string>> childrenOf(
        const std::pair<std::string, std::string>& object) {
        return objectsIn(call(object.first, object.second, {"org.a11y.atspi.Accessible.GetChildren"}));
    }

    const std::string kSocket = "wayland-velmira";
    std::unique_ptr<Process> sessionBus, busLauncher;
    std::string sessionAddress, accessibilityBus;
    test::TempFolder folder;
    std::string runtime, shots;
    std::unique_ptr<Process> compositor;
};

TEST_F(Wayland, TheWindowComesUpAtItsOpeningSizeAndAnswersAScreenReader) {
    accessibilityBus = startAccessibilityBus();
    ASSERT_FALSE(accessibilityBus.empty())
        << "no accessibility bus (dbus-daemon, at-spi2-core) could be started";
    const std::string errors = folder.file("velmira.stderr");
    std::vector<std::string> programEnvironment = environment();
    programEnvironment.insert(programEnvironment.end(),
                              {sessionAddress, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});
    Process program({"sh", "-c", "exec \"$0\" 2>\"$1\"", VELMIRA_BINARY, errors}, folder.path(),
                    programEnvironment);

    // The window is up once the screen shows its black client area of the opening size with
    // its button drawn: a frame may reach the screen before the one with the button's face.
    QImage screen;
    Box box;
    const auto buttonFace = [&] {
        return screen.pixel(box.left + kButtonX + kButtonSize / 2, box.top + kButtonY + 4);
    };
    test::waitUntil(
        [&] {
            if (!program.running()) {
                return true;
            }
            screen = screenshot();
            box = blackBox(screen);
            return box.width == kWindowWidth && box.height == kWindowHeight && qGray(buttonFace()) > 128;
        },
        30000, 100);
    const std::string artifacts = std::string(VELMIRA_E2E_ARTIFACTS) + "/Wayland";
    std::filesystem::create_directories(artifacts);
    screen.save(QString::fromStdString(artifacts + "/window.png"));
    ASSERT_TRUE(program.running()) << "the program ended under Wayland; it said: " << test::readText(errors);
    ASSERT_EQ(box.width, kWindowWidth) << "no window of the opening size on the screen (" << artifacts << ")";
    ASSERT_EQ(box.height, kWindowHeight);

    // Its button is drawn, lighter than the black around it, at its place in the window.
    const QRgb button = buttonFace();
    EXPECT_GT(qGray(button), 128) << "the button's face at the window's 24, 484 is " << std::hex << button;
    EXPECT_EQ(screen.pixel(box.left + kButtonX + kButtonSize + 4, box.top + kButtonY + 4) & 0xFFFFFFu, 0u);

    // A second later it is still there and still running: it keeps answering the compositor.
    sleepMs(1000);
    ASSERT_TRUE(program.running()) << "the program ended under Wayland; it said: " << test::readText(errors);
    const Box later = blackBox(screenshot());
    EXPECT_EQ(later.left, box.left);
    EXPECT_EQ(later.width, kWindowWidth);

    // What a screen reader gets: the program among the accessible applications, its window
    // "Velmira" and in it the button "CLICK HERE", each answered by the running program.
    std::vector<std::string> windows, controls;
    for (const auto& application :
         childrenOf({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"})) {
        for (const auto& window : childrenOf(application)) {
            windows.push_back(nameOf(window));
            if (windows.back() == "Velmira") {
                for (const auto& control : childrenOf(window)) {
                    controls.push_back(nameOf(control));
                }
            }
        }
    }
    EXPECT_EQ(std::count(windows.begin(), windows.end(), "Velmira"), 1)
        << "the windows a screen reader finds: " << testing::PrintToString(windows);
    EXPECT_EQ(std::count(controls.begin(), controls.end(), "CLICK HERE"), 1)
        << "the controls of the window: " << testing::PrintToString(controls);
    EXPECT_TRUE(program.running()) << test::readText(errors);
}

}  // namespace
}  // namespace velmira::e2e
