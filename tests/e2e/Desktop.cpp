/*
 * Runs a virtual X screen with a window manager for end-to-end tests, starts the tested program on
 * it, sends it mouse and key input through command line tools, and reads back windows and pixels.
 * Children that stay running are held by Process, which forks them and ends them in its
 * destructor, while short-lived tools go through capture(), which returns their output. A Desktop
 * brings up the server first, learns the display number from it, and passes that number to later
 * children through environment(). As root the program runs as an unprivileged user from a staged
 * copy, so the staging has to come before its environment is put together. AccessibilityBus adds a
 * session bus of its own for tests that need accessibility.
 */
#include "tests/e2e/Desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "gtest/gtest.h"
#include "tests/support/Wait.h"

extern char** environ;

namespace velmira::e2e {

namespace {

// The result borrows the strings' buffers, so texts must outlive it and stay unchanged until exec
// has taken the arguments.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (const std::string& text : texts) {
        result.push_back(const_cast<char*>(text.c_str()));
    }
    // exec finds the end of both argv and envp by this null entry; {"a", "b"} becomes three
    // pointers.
    result.push_back(nullptr);
    return result;
}

// The caller's environment with the given NAME=value entries put over it.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    // Inherited entries whose name is overridden are left out rather than followed by a second
    // entry, so a lookup in the child can't find the old value first.
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& override : overrides) {
            replaced = replaced || override.substr(0, override.find('=')) == name;
        }
        if (!replaced) {
            result.push_back(text);
        }
    }
    // Of two overrides of one name the later holds: a test adds its own to the desktop's.
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        const std::string name = overrides[i].substr(0, overrides[i].find('='));
        bool overridden = false;
        for (std::size_t later = i + 1; later < overrides.size(); ++later) {
            overridden = overridden || overrides[later].substr(0, overrides[later].find('=')) == name;
        }
        if (!overridden) {
            result.push_back(overrides[i]);
        }
    }
    return result;
}

}  // namespace

// Takes screen coordinates even for a cropped shot and returns 0xRRGGBB. With origin (100, 50) and
// width 10, pixel (103, 52) becomes (3, 2) and starts at byte (2 * 10 + 3) * 3 = 69. A real pixel
// has a zero top byte, so it can't equal the value for a point outside.
std::uint32_t Screenshot::pixel(int x, int y) const {
    x -= originX;
    y -= originY;
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0xFFFFFFFFu;  // matches no colour
    }
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return (std::uint32_t(rgb[at]) << 16) | (std::uint32_t(rgb[at + 1]) << 8) | rgb[at + 2];
}

// Writes the pixels as a binary PPM beside the target and lets convert make the PNG from it.
// capture() returns after convert has ended, so the intermediate file can be removed right away.
// The result tells whether that intermediate file could be opened.
bool Screenshot::save(const std::string& pngPath) const {
    const std::string ppm = pngPath + ".ppm";
    FILE* file = std::fopen(ppm.c_str(), "wb");
    if (!file) {
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
    capture({"convert", ppm, pngPath}, {});
    std::remove(ppm.c_str());
    return true;
}

Process::Process(const std::vector<std::string>& arguments, const std::string& folder,
                 const std::vector<std::string>& environment, int passFd, const std::string& errorLog) {
    const std::vector<std::string> env = mergedEnvironment(environment);
    pid_ = fork();
    if (pid_ == 0) {
        // The child leads a process group of its own, which lets stop() signal it together with
        // the helpers it starts by using the negative pid.
        setpgid(0, 0);
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            // Tells a folder that can't be entered (126) from a program that can't be executed
            // (127). _exit leaves out the exit handlers and stdio buffers inherited from the test
            // process.
            _exit(126);
        }
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        // Close-on-exec applies to this descriptor only; the copy dup2 puts on standard error
        // stays open in the program. Without a log, or when it can't be opened, errors go to
        // /dev/null.
        const int errors =
            errorLog.empty() ? -1 : open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(errors >= 0 ? errors : quiet, STDERR_FILENO);
        if (passFd >= 0) {
            // The child sees the passed descriptor under the fixed number 3, whatever its number
            // in the parent. This comes after standard output and error have their copies, so it
            // does no harm if 3 was one of the files opened above.
            dup2(passFd, 3);
        }
        auto argv = pointers(arguments);
        auto envp = pointers(env);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

Process::~Process() {
    stop();
}

// Also reaps the child: the first call after its end collects the exit status and forgets the pid.
// The system may give that number to another process later, so it must not be signalled again.
bool Process::running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Asks the group to end, allows two seconds, then kills it. The guard also covers a failed fork
// and a second call, as the destructor calls this again after an explicit stop.
void Process::stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(-pid_, SIGTERM);
    test::waitUntil([&] { return !running(); }, 2000, 20);
    // running() clears pid_ when it reaps the child, so a positive value here means the child
    // outlasted the wait. SIGKILL can't be ignored, so the blocking waitpid is fit to collect it.
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// Runs a tool to its end and returns its standard output. Its error output and exit status are
// dropped, so callers judge by the text alone: a tool that isn't installed looks like one that
// printed nothing.
std::string capture(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    const std::vector<std::string> env = mergedEnvironment(environment);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(pipeEnds[0]);
        auto argv = pointers(arguments);
        auto envp = pointers(env);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held this write end open, the read loop below would never reach the end of
    // the output.
    close(pipeEnds[1]);
    std::string output;
    char buffer[65536];
    ssize_t got = 0;
    // The pipe is drained before waitpid because it holds only a limited amount: a child writing a
    // whole screenshot would block on a full pipe while the parent waited for its exit.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, std::size_t(got));
    }
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return output;
}

Desktop::Desktop(int width, int height) {
    // The server picks a free display itself and writes its number to the pipe, so tests
    // that start at the same moment never share one. It must not reset when its last client
    // leaves: a reset refuses the connections that come while it lasts, and the probes below
    // come and go before the window manager holds a connection of its own.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return;
    }
    server_ = new Process(
        {"Xvfb", "-displayfd", "3", "-screen", "0",
         std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
        "", {}, pipeEnds[1]);
    // With the parent's copy closed, a server that dies before it reports a number ends the read
    // loop below instead of leaving it blocked.
    close(pipeEnds[1]);
    std::string number;
    char digit = 0;
    // Reads up to the newline, so "99" and a newline give the display ":99". No digits at all
    // means the server failed to start.
    while (read(pipeEnds[0], &digit, 1) == 1 && digit != '\n') {
        number += digit;
    }
    close(pipeEnds[0]);
    if (number.empty() || !server_->running()) {
        delete server_;
        server_ = nullptr;
        return;
    }
    // environment() builds DISPLAY from this, so it must be set before the window manager or a
    // probe is started.
    display_ = ":" + number;
    windowManager_ = new Process({"openbox"}, "", environment());
    // The window manager is up once it has claimed the root window; without it no window
    // could be maximised, and the desktop is not ready.
    ready_ = test::waitUntil(
        [&] {
            return capture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, environment()).find("window id") !=
                   std::string::npos;
        },
        30000, 30);
}

// The window manager is a client of the server and goes first, while its display still exists.
Desktop::~Desktop() {
    delete windowManager_;
    delete server_;
    if (!stage_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(stage_, ignored);
    }
}

// Copies the program and the engine module to a folder an unprivileged user can read, keeping
// their paths relative to the build root: app/player under the root becomes app/player under the
// stage. The stage is made once and reused, with the files overwritten. On failure the original
// path comes back.
std::string Desktop::staged(const std::string& binary) {
    namespace fs = std::filesystem;
    if (stage_.empty()) {
        std::string pattern = "/tmp/velmira-e2e-program-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            return binary;
        }
        stage_ = pattern;
        // mkdtemp creates the folder for its owner alone; others need to read and enter it to run
        // the copy.
        fs::permissions(stage_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    }
    std::error_code failed;
    const fs::path root(VELMIRA_BUILD_ROOT);
    for (const fs::path& file : {fs::path(binary), fs::path(VELMIRA_ENGINE_MODULE)}) {
        const fs::path copy = fs::path(stage_) / fs::relative(file, root);
        // Climbs from the file's folder to the stage: for a/b/player it opens a/b, then a, and
        // stops. The first pass creates all the levels, and the later ones are there to set the
        // permissions.
        for (fs::path folder = copy.parent_path(); folder != fs::path(stage_);
             folder = folder.parent_path()) {
            fs::create_directories(folder, failed);
            fs::permissions(folder,
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec,
                            failed);
        }
        // This call sets the error code anew, so the check below is about the copy; a folder that
        // couldn't be created shows up here as well.
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing, failed);
        if (failed) {
            return binary;
        }
    }
    return (fs::path(stage_) / fs::relative(binary, root)).string();
}

// A sanitizer that cannot read its suppressions file ends the program at its start: the
// ordinary user gets copies of the files the options name, in the program's folder.
std::string Desktop::stagedSuppressions(const std::string& options) {
    namespace fs = std::filesystem;
    const std::string key = "suppressions=";
    std::string result;
    std::size_t from = 0;
    // The limit is inclusive so that an empty last piece is kept: "a:" is split into "a" and ""
    // and joined to "a:" again. An empty string passes through once and stays empty.
    while (from <= options.size()) {
        const std::size_t end = std::min(options.find(':', from), options.size());
        std::string option = options.substr(from, end - from);
        // Without a stage there is nowhere to put a copy, and the option passes unchanged.
        // staged() must therefore have run before.
        if (option.rfind(key, 0) == 0 && !stage_.empty()) {
            const fs::path original = option.substr(key.size());
            // The counter keeps copies apart when two options name files with the same file name
            // in different folders.
            const fs::path copy = fs::path(stage_) / ("suppressions-" + std::to_string(++suppressionCopies_) +
                                                      "-" + original.filename().string());
            std::error_code failed;
            fs::copy_file(original, copy, fs::copy_options::overwrite_existing, failed);
            if (!failed) {
                fs::permissions(copy,
                                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read,
                                failed);
                option = key + copy.string();
            }
        }
        if (from > 0) {
            result += ':';
        }
        result += option;
        from = end + 1;
    }
    return result;
}

std::vector<std::string> Desktop::environment() const {
    // No session bus unless a test starts one of its own: without an address the D-Bus
    // library would start a bus for the display by forking from the program's bus thread,
    // and a sanitized program's child can hang for good in the allocator's lock it was
    // forked with, before it ever runs the bus launcher.
    return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "XAUTHORITY=/dev/null",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus"};
}

std::string Desktop::run(const std::vector<std::string>& arguments) {
    return capture(arguments, environment());
}

// Of the visible windows that match the name, returns the one with the largest client area, the
// first found on a tie, or nothing when none matches.
std::optional<WindowPlace> Desktop::window(const std::string& name) {
    std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--name", name}));
    std::string id;
    std::optional<WindowPlace> best;
    while (ids >> id) {
        // xwininfo tells the client area's place on the screen; xdotool's geometry counts
        // the window manager's frame twice.
        std::istringstream info(run({"xwininfo", "-id", id}));
        WindowPlace place;
        place.id = std::stoul(id);
        std::string line;
        while (std::getline(info, line)) {
            const auto colon = line.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            // The size keys are compared whole, with their two leading spaces, so that other lines
            // mentioning a width don't count. "  Width: 640" splits into "  Width" and 640, as
            // atoi skips the space after the colon.
            const std::string key = line.substr(0, colon);
            const int value = std::atoi(line.c_str() + colon + 1);
            if (key.find("Absolute upper-left X") != std::string::npos) place.x = value;
            if (key.find("Absolute upper-left Y") != std::string::npos) place.y = value;
            if (key == "  Width") place.width = value;
            if (key == "  Height") place.height = value;
        }
        if (!best || place.width * place.height > best->width * best->height) {
            best = place;
        }
    }
    return best;
}

// Polls until a matching window is wider than 10 pixels, which passes over tiny ones.
std::optional<WindowPlace> Desktop::waitForWindow(const std::string& name, int timeoutMs) {
    std::optional<WindowPlace> place;
    test::waitUntil(
        [&] {
            place = window(name);
            return place && place->width > 10;
        },
        timeoutMs, 20);
    // Checked again because after a timeout place still holds the last poll's result, which may be
    // too narrow.
    return place && place->width > 10 ? place : std::nullopt;
}

Screenshot Desktop::grab() {
    return grab(0, 0, 0, 0);
}

// Captures the root window, cropped when both sides are positive and whole otherwise. grab(10, 20,
// 100, 50) asks for "100x50+10+20" and records the origin, so pixel() goes on taking screen
// coordinates. Output that is no complete 8-bit PPM gives an empty Screenshot.
Screenshot Desktop::grab(int x, int y, int width, int height) {
    std::vector<std::string> command{"import", "-window", "root"};
    if (width > 0 && height > 0) {
        command.insert(command.end(), {"-crop", std::to_string(width) + "x" + std::to_string(height) + "+" +
                                                    std::to_string(x) + "+" + std::to_string(y)});
    }
    command.insert(command.end(), {"-depth", "8", "ppm:-"});
    const std::string data = run(command);
    Screenshot shot;
    if (width > 0 && height > 0) {
        shot.originX = x;
        shot.originY = y;
    }
    std::istringstream header(data);
    std::string magic;
    int maxValue = 0;
    header >> magic >> shot.width >> shot.height >> maxValue;
    if (magic != "P6" || maxValue != 255) {
        return {};
    }
    // One whitespace byte separates the header from the pixels. For "P6", "100 50" and "255" on
    // three lines the stream stops at 13, so pixels start at 14 and 15014 bytes are needed.
    // Reading on with >> would swallow pixel bytes that look like whitespace.
    const std::size_t start = std::size_t(header.tellg()) + 1;
    const std::size_t size = std::size_t(shot.width) * std::size_t(shot.height) * 3;
    if (data.size() < start + size) {
        return {};
    }
    shot.rgb.assign(data.begin() + std::ptrdiff_t(start), data.begin() + std::ptrdiff_t(start + size));
    return shot;
}

void Desktop::click(int x, int y, int button) {
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

// Both clicks come from one xdotool call, 80 ms apart; two calls would add a process start to the
// gap.
void Desktop::doubleClick(int x, int y) {
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay",
         "80", "1"});
}

// Starts the program in folder with its error output in a log named after the running test. Under
// root it is started as user 65534 through setpriv, which replaces itself with the program, so the
// returned Process still signals the program directly.
std::unique_ptr<Process> Desktop::startProgram(const std::string& binary, const std::string& folder) {
    std::vector<std::string> command{binary};
    std::vector<std::string> env = environment();
    // The program keeps what it caches in the test's folder, not in the user's own.
    const std::string cache = folder + "/.cache";
    std::filesystem::create_directories(cache);
    env.push_back("XDG_CACHE_HOME=" + cache);
    if (geteuid() == 0) {
        command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", staged(binary)};
        // The folder was just created by root, and the program couldn't write its cache there
        // otherwise.
        if (::chown(cache.c_str(), 65534, 65534) != 0) {
            std::cerr << "the cache folder could not be handed to the ordinary user\n";
        }
        env.insert(env.end(), {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder + "/.run"});
        // Comes after staged() above, since the suppressions files are copied into the folder it
        // makes. Variables that aren't set are left out.
        for (const char* name : {"TSAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "ASAN_OPTIONS"}) {
            if (const char* options = std::getenv(name)) {
                env.push_back(std::string(name) + "=" + stagedSuppressions(options));
            }
        }
        // The ordinary user may enter and read the test's folder but not write to it; the cache
        // folder inside was handed over above.
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    }
    std::filesystem::create_directories(VELMIRA_E2E_ARTIFACTS);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A second start within one test uses the same name, and Process empties the log when it opens
    // it.
    programLog_ =
        std::string(VELMIRA_E2E_ARTIFACTS) + "/" +
        (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("program")) +
        ".stderr";
    return std::make_unique<Process>(command, folder, env, -1, programLog_);
}

// Meant to be appended to a failure message: empty before the first start, otherwise the last 2000
// bytes of the log. Of 5000 bytes, those from 3000 on are shown.
std::string Desktop::programErrors() const {
    if (programLog_.empty()) {
        return "";
    }
    std::ifstream log(programLog_);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    constexpr std::size_t kShown = 2000;
    return "\nthe program's error output (" + programLog_ + "), at its end:\n" +
           (text.size() > kShown ? text.substr(text.size() - kShown) : text);
}

void Desktop::key(const std::string& name) {
    run({"xdotool", "key", name});
}

void Desktop::type(const std::string& text) {
    run({"xdotool", "type", "--delay", "30", text});
}

// The window manager carries out the request, so the new size may not be there yet when this
// returns. -i makes wmctrl take the argument as a window id instead of a title.
void Desktop::maximise(unsigned long windowId) {
    run({"wmctrl", "-i", "-r", std::to_string(windowId), "-b", "add,maximized_vert,maximized_horz"});
}

AccessibilityBus::AccessibilityBus(const std::string& folder, const std::string& display) {
    std::filesystem::create_directories(folder + "/runtime");
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
    environment_ = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/session",
                    "XDG_RUNTIME_DIR=" + folder + "/runtime", "DISPLAY=" + display};
    // --nofork keeps the daemon as the direct child, so that Process can watch and end it.
    bus_ = std::make_unique<Process>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork",
                                                              "--address=unix:path=" + folder + "/session"},
                                     "", environment_);
    // The socket file shows that the bus is listening; the calls below need it.
    if (!test::waitUntil([&] { return std::filesystem::exists(folder + "/session"); }, 5000)) {
        return;
    }
    // Calling the name makes the session bus start its service if needed, so the name has an owner
    // by the time the next call asks for the owner's process id.
    const std::string address =
        capture({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                 "--method", "org.a11y.Bus.GetAddress"},
                environment_);
    // The reply looks like "(uint32 1234,)". Dropping the first 8 characters leaves "1234,)", and
    // the number is read up to the comma.
    std::istringstream launcher(capture({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                         "--object-path", "/org/freedesktop/DBus", "--method",
                                         "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.a11y.Bus"},
                                        environment_)
                                    .substr(std::string("(uint32 ").size()));
    launcher >> launcher_;
    ready_ = address.find("unix:") != std::string::npos && launcher_ > 0;
}

// This body runs before the members are destroyed, so the launcher is told to end while the
// session bus is still up.
AccessibilityBus::~AccessibilityBus() {
    if (launcher_ > 0) {
        kill(launcher_, SIGTERM);  // it ends the accessibility bus it started
    }
}

}  // namespace velmira::e2e
