#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace velmira {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// Opens a file for reading without waiting: a FIFO or a device put where the file was cannot
// hold the open or a later read. Negative, with errno set, when it cannot be opened.
inline int openWithoutWaiting(const char* name) {
    return ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

}  // namespace velmira
