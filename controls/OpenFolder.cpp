/*
 * Opens a directory stream in the constructor and closes it in the destructor.
 */
#include "controls/OpenFolder.h"

#include <cerrno>

#include "base/FileNames.h"

namespace velmira {

OpenFolder::OpenFolder(const QString& path) : dir_(opendir(encodeFileName(path).constData())) {
    if (!dir_) {
        // Later library calls may overwrite errno, so it is kept here.
        error_ = errno;
    }
}

OpenFolder::~OpenFolder() {
    if (dir_) {
        closedir(dir_);
    }
}

}  // namespace velmira
