#pragma once

#include <QString>

namespace velmira {

class DriveList;
class FileList;
class FilterBox;
class FolderList;

// One folder browser: a drive list, a folder list, a filter box and a file list, kept in
// step by three handlers.
class Browser {
public:
    Browser(DriveList& drive, FolderList& folder, FilterBox& filter, FileList& files);

    // The folder list takes the drive's current folder; its change runs folderChange nested.
    void driveChange();
    // The file list takes the folder, then the filter text of this moment.
    void folderChange();
    // A filter edit repeats the whole folder change.
    void filterChange();

private:
    DriveList& drive_;
    FolderList& folder_;
    FilterBox& filter_;
    FileList& files_;
};

}  // namespace velmira
