/*
 * Gives tests a scratch folder on disk and two ways to compare drawn surfaces. The constructor
 * settles the folder's path and the destructor walks and removes that same path, so the folder
 * lives as long as the object. The comparisons only read their surfaces: one stops at the first
 * mismatch and describes it, the other folds the pixels into one number.
 */
#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace velmira::test {

TempFolder::TempFolder() {
    std::string base = "/tmp";
    if (const char* configured = std::getenv("VELMIRA_TEST_TMP")) {
        std::filesystem::create_directories(configured);
        base = configured;
    }
    // mkdtemp replaces the six X's in place, so this must be a writable string, and afterwards it
    // holds the real name.
    std::string pattern = base + "/velmira-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Each filesystem call below reports here instead of throwing, since an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    // Folders a test made unreadable must be opened again before they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Rights are added before the increment, which is what steps into the folder.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string firstDifference(const Surface& actual, const Surface& expected) {
    char text[160];
    // The loops below read both surfaces within the bounds of actual, so the sizes must match
    // first.
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        std::snprintf(text, sizeof text, "size %dx%d, expected %dx%d", actual.width(), actual.height(),
                      expected.width(), expected.height());
        return text;
    }
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                std::snprintf(text, sizeof text, "first difference at (%d, %d): 0x%08X, expected 0x%08X", x,
                              y, actual.pixel(x, y), expected.pixel(x, y));
                return text;
            }
        }
    }
    return {};
}

std::uint64_t checksum(const Surface& surface) {
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            hash = (hash ^ surface.pixel(x, y)) * 1099511628211ull;
        }
    }
    return hash;
}

}  // namespace velmira::test
