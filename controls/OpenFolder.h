#pragma once

#include <dirent.h>

#include <QString>

namespace velmira {

// A folder opened for reading its entries; it is closed when this goes, on every way out.
class OpenFolder {
public:
    // The path is text as decodeFileName gives it.
    explicit OpenFolder(const QString& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return dir_ != nullptr; }
    // The errno of a failed open; 0 when the folder is open.
    int error() const { return error_; }
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
    int error_ = 0;
};

}  // namespace velmira
