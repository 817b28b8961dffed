#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace velmira::bench {

// This process's resident memory now, in kilobytes, as the kernel counts it.
inline long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

}  // namespace velmira::bench
