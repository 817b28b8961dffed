#include "viewer/PictureViewer.h"

#include <QImageReader>

#include "animation/Numeric.h"
#include "controls/FileList.h"
#include "controls/FileNames.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"

namespace velmira {

PictureViewer::PictureViewer(FileList& files, PictureBox& frame, PictureBox& image, ScrollBar& horizontal,
                             ScrollBar& vertical)
    : files_(files), frame_(frame), image_(image), horizontal_(horizontal), vertical_(vertical) {}

void PictureViewer::pictureClick() {
    const QString fullName = joinPath(files_.path(), files_.selectedFileName());
    QImageReader reader(QString::fromLocal8Bit(encodeFileName(fullName)));
    reader.setAutoTransform(true);
    image_.setPicture(reader.read(), PictureBox::AutoSize::On);
}

void PictureViewer::horizontalChange() {
    horizontal_.setMinimum(0);
    horizontal_.setMaximum(clampToInteger(-std::int64_t(image_.innerSize().width())));
    horizontal_.setLargeChange(1000);
    horizontal_.setSmallChange(100);
    image_.move(PictureBox::kBorder + horizontal_.value(), image_.y());
}

void PictureViewer::verticalChange() {
    vertical_.setMinimum(0);
    vertical_.setMaximum(clampToInteger(-std::int64_t(image_.innerSize().height())));
    vertical_.setLargeChange(1000);
    vertical_.setSmallChange(100);
    image_.move(image_.x(), PictureBox::kBorder + vertical_.value());
}

}  // namespace velmira
