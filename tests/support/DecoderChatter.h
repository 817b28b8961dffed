#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string_view>

namespace velmira::test {

// Whether one line of standard error is what the picture decoders say about the damaged
// files that tests and fuzzers feed them on purpose: libpng's warnings and errors (libpng
// writes its errors to standard error itself) and what Qt's image handlers pass on from
// libjpeg and the others. No other line is.
bool isDecoderChatter(std::string_view line);

// While it lives, what the process writes to its standard error goes through a small
// process of its own that drops decoder chatter and passes every other line, unchanged and
// in order, to the destination (the standard error it found). That process drains what is
// left when this one ends in any way, a crash included, so no report of a fault is lost.
class QuietDecoderChatter {
public:
    explicit QuietDecoderChatter(int destination = STDERR_FILENO);
    ~QuietDecoderChatter();
    QuietDecoderChatter(const QuietDecoderChatter&) = delete;
    QuietDecoderChatter& operator=(const QuietDecoderChatter&) = delete;

private:
    int previous_ = -1;
    pid_t filter_ = -1;
};

}  // namespace velmira::test
