#pragma once

// A process's memory as the kernel counts it, from /proc/PID/status.

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace velmira::test {

// The field's value in kilobytes ("VmRSS" now, "VmHWM" the peak so far), or -1 when the
// process or the field is not there.
inline long statusKilobytes(const std::string& statusPath, const std::string& field) {
    std::ifstream status(statusPath);
    const std::string prefix = field + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return -1;
}

inline long residentKilobytes() {
    return statusKilobytes("/proc/self/status", "VmRSS");
}

inline long peakResidentKilobytes(pid_t pid) {
    return statusKilobytes("/proc/" + std::to_string(pid) + "/status", "VmHWM");
}

}  // namespace velmira::test
