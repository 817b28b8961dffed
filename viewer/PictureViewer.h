#pragma once

#include <QString>

class QLabel;

namespace velmira {

class FileList;
class ListNotice;
class PictureBox;
class ScrollBar;
struct LoadedPicture;

// The picture pane's viewer: a click in the file list loads the picture into the image box,
// and the two bars move the box inside its frame. A picture that cannot be shown leaves the
// box cleared and says which file and why twice: over the foot of the file list, where the
// user just clicked and which is on the screen at the window's opening size, and in the
// frame, for the enlarged window. Both go at the next picture shown; the list's also when
// the list is filled again. The click loads on the window thread and returns with the
// picture in place, as the bars' changes that follow expect; what keeps the window free is
// that every decoder refuses a picture past the memory budget, or scans past the bound on
// work, before it starts on them.
class PictureViewer {
public:
    PictureViewer(FileList& files, PictureBox& frame, PictureBox& image, ScrollBar& horizontal,
                  ScrollBar& vertical);

    void pictureClick();
    void horizontalChange();
    void verticalChange();

    // The message shown in the frame; empty while a picture shows.
    QString message() const;
    // The notice shown over the file list; empty while a picture shows.
    QString notice() const;

private:
    void showFailure(const QString& frameText, const QString& noticeText);

    FileList& files_;
    PictureBox& frame_;
    PictureBox& image_;
    ScrollBar& horizontal_;
    ScrollBar& vertical_;
    QLabel* message_;
    ListNotice* notice_;
};

// The text that tells the user why the named file cannot be shown.
QString failureMessage(const QString& fullName, const LoadedPicture& loaded);
// Why a picture could not be shown, in a few words.
QString failureReason(const LoadedPicture& loaded);

}  // namespace velmira
