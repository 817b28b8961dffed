// Launch to first paint, measured from outside on the current X display: for each command,
// the time from starting it to the first map of a top-level window it creates, and to the
// first drawing into that window (the damage the X server reports). The commands run in
// turn, interleaved, and the medians are printed:
//   first_paint [--runs N] -- COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
// Run it without a window manager (a bare Xvfb), so that the programs' own windows are the
// top-level ones. Each program is ended once it has painted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Passes each command through spawn, watch and kill as one measurement. The main function selects
// child-window events on the root once, before any launch, and every measurement shares that one
// connection. A measurement starts the program, attaches a damage object to each new top-level
// window, notes the two times, ends the program and empties the event queue so that the next one
// starts with nothing left over. Only launches that painted reach the medians.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Times are milliseconds from just before the spawn; -1 means the event was not seen. A paint is
// recorded only after a map, so paintMs >= 0 implies that mapMs is set too.
struct Launch {
    double mapMs = -1;
    double paintMs = -1;
};

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Returns the child's pid, or -1 if the spawn fails. The argument pointers borrow the strings in
// command, which outlive the call. The child's output goes to /dev/null, so it cannot mix with the
// table printed on stdout.
pid_t start(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Ends a launched program: asked first, then killed if it has not gone within two seconds
// (a program that takes the request in the middle of its start-up may never act on it).
void end(pid_t pid) {
    kill(pid, SIGTERM);
    // 200 waits of 10 ms make the two seconds. waitpid also reaps the child, so no zombie is left
    // behind.
    for (int waited = 0; waited < 200; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Launch measure(xcb_connection_t* connection, std::uint8_t damageEvent,
               const std::vector<std::string>& command) {
    Launch launch;
    // Taken before the spawn, so the cost of creating the process is part of both figures.
    const Clock::time_point begin = Clock::now();
    const pid_t pid = start(command);
    if (pid < 0) {
        std::fprintf(stderr, "first_paint: cannot start %s\n", command[0].c_str());
        return launch;
    }
    std::set<xcb_window_t> watched;
    std::vector<xcb_damage_damage_t> damages;
    const int fd = xcb_get_file_descriptor(connection);
    // Gives up after ten seconds; the 100 ms poll timeout lets this limit be checked even when no
    // event arrives.
    while (launch.paintMs < 0 && since(begin) < 10000) {
        pollfd ready{fd, POLLIN, 0};
        poll(&ready, 1, 100);
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
            xcb_poll_for_event(connection), &std::free}) {
            // The top bit only marks events sent by another client, so it is masked off before the
            // type is compared.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                // Override-redirect windows, such as menus and tooltips, are not the program's
                // main window and are left unwatched.
                if (created->override_redirect) {
                    continue;
                }
                const xcb_damage_damage_t damage = xcb_generate_id(connection);
                xcb_damage_create(connection, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                // Requests are buffered on this side; without the flush the server would not start
                // tracking damage while the loop sleeps in poll.
                xcb_flush(connection);
                damages.push_back(damage);
                watched.insert(created->window);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (watched.count(mapped->window) && launch.mapMs < 0) {
                    launch.mapMs = since(begin);
                }
            } else if (type == damageEvent) {
                const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
                if (watched.count(damaged->drawable) && launch.mapMs >= 0) {
                    launch.paintMs = since(begin);
                    // Leaves only the inner loop; the outer one then ends because paintMs is no
                    // longer negative.
                    break;
                }
            }
        }
    }
    end(pid);
    for (xcb_damage_damage_t damage : damages) {
        xcb_damage_destroy(connection, damage);
    }
    xcb_flush(connection);
    // Drop what the ended program's windows still report.
    usleep(50000);
    // Errors from requests on windows already gone land in this queue as well. Each item is heap
    // memory that the caller must free.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(connection)) {
        std::free(stale);
    }
    return launch;
}

// Takes a copy, so sorting leaves the caller's order alone. For 40, 10, 30, 20 the middle index is
// 2 and the result is (20 + 30) / 2 = 25; an empty list gives -1.
double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int usage() {
    std::fprintf(stderr, "usage: first_paint [--runs N] -- COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    std::vector<std::vector<std::string>> commands;
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0) {
        runs = std::atoi(argv[i + 1]);
        i += 2;
    }
    for (; i < argc; ++i) {
        // Each "--" opens a new command, so a command cannot itself take "--" as an argument. A
        // word before the first one leads to the usage text.
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
        } else if (!commands.empty()) {
            commands.back().push_back(argv[i]);
        } else {
            return usage();
        }
    }
    commands.erase(std::remove_if(commands.begin(), commands.end(), [](const auto& c) { return c.empty(); }),
                   commands.end());
    // atoi gives 0 for text that is not a number, so that ends here too.
    if (commands.empty() || runs < 1) {
        return usage();
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "first_paint: no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present) {
        std::fprintf(stderr, "first_paint: the X server has no damage extension\n");
        return 1;
    }
    // The damage extension expects its version to be negotiated before other requests; the reply
    // itself is not needed.
    std::free(
        xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    // The server assigns the extension's event numbers, so this one is known only at run time.
    const std::uint8_t damageEvent = extension->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // On the root, this mask reports creation and mapping of its direct children only, which is
    // what limits the measurement to top-level windows.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the server handles requests in order, so once this reply is back the event
    // mask is in force before the first launch.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    std::vector<std::vector<double>> maps(commands.size());
    std::vector<std::vector<double>> paints(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Launch launch = measure(connection, damageEvent, commands[c]);
            // A launch that failed or timed out is left out of both lists, so the runs column can
            // be lower than N, and a command that never painted shows -1.0.
            if (launch.paintMs >= 0) {
                maps[c].push_back(launch.mapMs);
                paints[c].push_back(launch.paintMs);
            }
        }
    }
    std::printf("%10s %12s %6s  command\n", "map ms", "painted ms", "runs");
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::string line;
        for (const std::string& word : commands[c]) {
            line += (line.empty() ? "" : " ") + word;
        }
        std::printf("%10.1f %12.1f %6zu  %s\n", median(maps[c]), median(paints[c]), paints[c].size(),
                    line.c_str());
    }
    xcb_disconnect(connection);
    return 0;
}
