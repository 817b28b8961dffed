#pragma once

#include <QString>

class QLabel;

namespace velmira {

class FileList;
class PictureBox;
class ScrollBar;
struct LoadedPicture;

// The picture pane's viewer: a click in the file list loads the picture into the image box,
// and the two bars move the box inside its frame. A picture that cannot be shown leaves the
// box cleared and a message in the frame saying which file and why.
class PictureViewer {
public:
    PictureViewer(FileList& files, PictureBox& frame, PictureBox& image, ScrollBar& horizontal,
                  ScrollBar& vertical);

    void pictureClick();
    void horizontalChange();
    void verticalChange();

    // The message shown in the frame; empty while a picture shows.
    QString message() const;

private:
    void showMessage(const QString& text);

    FileList& files_;
    PictureBox& frame_;
    PictureBox& image_;
    ScrollBar& horizontal_;
    ScrollBar& vertical_;
    QLabel* message_;
};

// The text that tells the user why the named file cannot be shown.
QString failureMessage(const QString& fullName, const LoadedPicture& loaded);

}  // namespace velmira
