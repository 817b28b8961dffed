#include "viewer/PictureViewer.h"

#include <QLabel>

#include "animation/Numeric.h"
#include "controls/FileList.h"
#include "controls/FileNames.h"
#include "controls/Messages.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "viewer/PictureLoader.h"

namespace velmira {

PictureViewer::PictureViewer(FileList& files, PictureBox& frame, PictureBox& image, ScrollBar& horizontal,
                             ScrollBar& vertical)
    : files_(files),
      frame_(frame),
      image_(image),
      horizontal_(horizontal),
      vertical_(vertical),
      message_(new QLabel(&frame)) {
    message_->setObjectName(QStringLiteral("viewerMessage"));
    message_->setWordWrap(true);
    message_->setMargin(6);
    message_->setAutoFillBackground(true);
    QPalette colors = message_->palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::white);
    message_->setPalette(colors);
    message_->hide();
}

QString PictureViewer::message() const {
    return message_->isHidden() ? QString() : message_->text();
}

void PictureViewer::showMessage(const QString& text) {
    message_->setText(text);
    const int width = frame_.innerSize().width();
    message_->setGeometry(PictureBox::kBorder, PictureBox::kBorder, width, message_->heightForWidth(width));
    message_->raise();
    message_->show();
}

void PictureViewer::pictureClick() {
    // The old picture leaves the box first, so that two large ones are never held at once;
    // the loader may decode into its memory.
    QImage previous = image_.picture();
    image_.setPicture(QImage(), PictureBox::AutoSize::Off);
    const QString name = files_.selectedFileName();
    if (name.isEmpty()) {
        previous = QImage();
        showMessage(messages::noPictureSelected());
        return;
    }
    const QString fullName = joinPath(files_.path(), name);
    LoadedPicture loaded = loadPicture(fullName, std::move(previous));
    if (loaded.failure != LoadFailure::None) {
        showMessage(failureMessage(fullName, loaded));
        return;
    }
    message_->hide();
    image_.setPicture(loaded.picture, PictureBox::AutoSize::On);
}

void PictureViewer::horizontalChange() {
    horizontal_.setMinimum(0);
    // A picture wider than 32767 pixels gives the bar's far end, -32768.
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

QString failureMessage(const QString& fullName, const LoadedPicture& loaded) {
    QString reason;
    switch (loaded.failure) {
        case LoadFailure::None:
            return {};
        case LoadFailure::NoSelection:
            return messages::noPictureSelected();
        case LoadFailure::Missing:
            reason = messages::pictureMissing();
            break;
        case LoadFailure::NoAccess:
            reason = messages::pictureNoAccess();
            break;
        case LoadFailure::NotAFile:
            reason = messages::pictureNotAFile();
            break;
        case LoadFailure::ReadError:
            reason = messages::pictureReadError();
            break;
        case LoadFailure::NotAPicture:
            reason = messages::notAPicture();
            break;
        case LoadFailure::Damaged:
            reason = messages::pictureDamaged();
            break;
        case LoadFailure::Truncated:
            reason = messages::pictureTruncated();
            break;
        case LoadFailure::TooLarge:
            reason = messages::pictureTooLarge(loaded.size.width(), loaded.size.height());
            break;
        case LoadFailure::TooComplex:
            reason = messages::pictureTooComplex();
            break;
    }
    return messages::pictureNotShown(displayFileName(fullName), reason);
}

}  // namespace velmira
