#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmira::e2e {

// An RGB screenshot.
struct Screenshot {
    int originX = 0;  // screen place of the top left pixel
    int originY = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom

    bool valid() const { return width > 0 && height > 0; }
    std::uint32_t pixel(int x, int y) const;  // 0xRRGGBB at screen place (x, y)
    bool save(const std::string& pngPath) const;
};

struct WindowPlace {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// A child process, ended when the object goes.
class Process {
public:
    // passFd, when not -1, is handed to the child as its descriptor 3; what the child writes
    // on its error output goes to errorLog when one is named.
    Process(const std::vector<std::string>& arguments, const std::string& folder,
            const std::vector<std::string>& environment, int passFd = -1, const std::string& errorLog = "");
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    pid_t pid() const { return pid_; }
    bool running();
    void stop();

private:
    pid_t pid_ = -1;
};

// An X server of its own on a free display, with a small window manager, driven by real
// input events and read back by screenshots.
class Desktop {
public:
    Desktop(int width = 1280, int height = 1024);
    ~Desktop();
    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }
    std::vector<std::string> environment() const;
    // Starts the program in FOLDER on this display. As root it runs as an ordinary user, so
    // that a folder without read permission is one it cannot read; FOLDER is opened to others.
    // The ordinary user then runs a copy of the program with its engine beside it, laid out
    // as in the build tree, in a folder of its own: a clone may lie under a folder only its
    // owner can enter.
    // What the program writes on its error output is kept; programErrors() gives its end,
    // for the message of a test that found no window.
    std::unique_ptr<Process> startProgram(const std::string& binary, const std::string& folder);
    std::string programErrors() const;

    // The window shows within a second on a quiet machine; the wait is long enough for a
    // sanitized build on a machine whose every processor is busy.
    std::optional<WindowPlace> waitForWindow(const std::string& name, int timeoutMs = 60000);
    std::optional<WindowPlace> window(const std::string& name);
    Screenshot grab();
    Screenshot grab(int x, int y, int width, int height);
    void click(int x, int y, int button = 1);
    void doubleClick(int x, int y);
    void key(const std::string& name);
    void type(const std::string& text);
    void maximise(unsigned long windowId);

private:
    std::string run(const std::vector<std::string>& arguments);
    std::string staged(const std::string& binary);
    std::string stagedSuppressions(const std::string& options);
    std::string display_;
    std::string stage_;
    std::string programLog_;
    int suppressionCopies_ = 0;
    bool ready_ = false;
    Process* server_ = nullptr;
    Process* windowManager_ = nullptr;
};

// Runs a program and returns what it wrote on its standard output.
std::string capture(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

// A session bus of the test's own, with the accessibility bus that screen readers use
// started on it; both end with the object.
class AccessibilityBus {
public:
    AccessibilityBus(const std::string& folder, const std::string& display);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;
    bool ready() const { return ready_; }
    // What a program on this bus and display needs in its environment.
    const std::vector<std::string>& environment() const { return environment_; }

private:
    std::vector<std::string> environment_;
    std::unique_ptr<Process> bus_;
    pid_t launcher_ = -1;
    bool ready_ = false;
};

}  // namespace velmira::e2e
