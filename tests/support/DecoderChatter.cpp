#include "tests/support/DecoderChatter.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace velmira::test {

namespace {

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

void writeWhole(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written <= 0) {
            return;
        }
        data += written;
        size -= std::size_t(written);
    }
}

// The filter process: plain reads and writes into a fixed buffer, nothing that allocates,
// as it may be forked from a process with threads. A line longer than the buffer passes.
[[noreturn]] void filterLines(int source, int destination) {
    static char buffer[1 << 16];
    std::size_t held = 0;
    for (;;) {
        const ssize_t got = ::read(source, buffer + held, sizeof buffer - held);
        if (got <= 0) {
            writeWhole(destination, buffer, held);
            ::_exit(0);
        }
        held += std::size_t(got);
        std::size_t start = 0;
        for (;;) {
            const void* found = std::memchr(buffer + start, '\n', held - start);
            if (!found) {
                break;
            }
            const std::size_t end = std::size_t(static_cast<const char*>(found) - buffer) + 1;
            if (!isDecoderChatter(std::string_view(buffer + start, end - start))) {
                writeWhole(destination, buffer + start, end - start);
            }
            start = end;
        }
        if (start == 0 && held == sizeof buffer) {
            writeWhole(destination, buffer, held);
            held = 0;
        } else {
            std::memmove(buffer, buffer + start, held - start);
            held -= start;
        }
    }
}

}  // namespace

bool isDecoderChatter(std::string_view line) {
    // Qt's image handlers log under qt.gui.imageio and its subcategories (.jpeg and so on),
    // the plug-ins for further formats under qt.imageformats or in their own words.
    constexpr std::string_view prefixes[] = {
        "libpng error: ",   "libpng warning: ", "qt.gui.imageio: ", "qt.gui.imageio.",
        "qt.imageformats.", "MNG error ",       "QICNSHandler::"};
    for (std::string_view prefix : prefixes) {
        if (startsWith(line, prefix)) {
            return true;
        }
    }
    return false;
}

QuietDecoderChatter::QuietDecoderChatter(int destination) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return;
    }
    std::fflush(stderr);
    filter_ = ::fork();
    if (filter_ == 0) {
        ::close(ends[1]);
        filterLines(ends[0], destination);
    }
    ::close(ends[0]);
    if (filter_ < 0) {
        ::close(ends[1]);
        return;
    }
    previous_ = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
}

QuietDecoderChatter::~QuietDecoderChatter() {
    if (filter_ < 0) {
        return;
    }
    std::fflush(stderr);
    ::dup2(previous_, STDERR_FILENO);
    ::close(previous_);
    // The filter ends once every writer has let go of the pipe. A process started meanwhile
    // may hold it longer; the filter then goes on without being waited for.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(filter_, nullptr, WNOHANG) != 0) {
            return;
        }
        const timespec tick{0, 10'000'000};
        ::nanosleep(&tick, nullptr);
    }
}

}  // namespace velmira::test
