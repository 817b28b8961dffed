#pragma once

namespace velmira {

class FileList;
class PictureBox;
class ScrollBar;

// The picture pane's viewer: a click in the file list loads the picture into the image box,
// and the two bars move the box inside its frame.
class PictureViewer {
public:
    PictureViewer(FileList& files, PictureBox& frame, PictureBox& image, ScrollBar& horizontal,
                  ScrollBar& vertical);

    void pictureClick();
    void horizontalChange();
    void verticalChange();

private:
    FileList& files_;
    PictureBox& frame_;
    PictureBox& image_;
    ScrollBar& horizontal_;
    ScrollBar& vertical_;
};

}  // namespace velmira
