#include "app/Browser.h"

#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"

namespace velmira {

Browser::Browser(DriveList& drive, FolderList& folder, FilterBox& filter, FileList& files)
    : drive_(drive), folder_(folder), filter_(filter), files_(files) {
    // A volume the drive list could not take is told where the pane's folders are.
    QObject::connect(&drive_, &DriveList::readFailed, &folder_, &FolderList::showNotice);
}

void Browser::driveChange() {
    folder_.setPath(drive_.currentFolder());
}

void Browser::folderChange() {
    files_.setPath(folder_.path());
    files_.setPattern(filter_.text());
}

void Browser::filterChange() {
    folderChange();
}

}  // namespace velmira
