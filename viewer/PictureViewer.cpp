#include "viewer/PictureViewer.h"

#include <QAccessible>
#include <QLabel>
#include <functional>

#include "base/FileNames.h"
#include "base/HandOver.h"
#include "base/Messages.h"
#include "base/Numeric.h"
#include "base/SystemErrors.h"
#include "controls/FileList.h"
#include "controls/ListNotice.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "viewer/PictureLoader.h"

namespace velmira {

// One click's load: what it opens, the name the notice gives, and the flag that stops it.
struct PictureViewer::Load {
    QString fullName;
    QString shownName;
    CancelFlag cancel{false};
};

PictureViewer::PictureViewer(FileList& files, PictureBox& frame, PictureBox& image, ScrollBar& horizontal,
                             ScrollBar& vertical)
    : files_(files),
      frame_(frame),
      image_(image),
      horizontal_(horizontal),
      vertical_(vertical),
      message_(new QLabel(&frame)),
      notice_(new ListNotice(&files)) {
    notice_->setObjectName(QStringLiteral("pictureNotice"));
    // The entries under the notice stay within reach of the mouse.
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A list filled again shows another folder or pattern, to which the notice is stale.
    QObject::connect(files.model(), &QAbstractItemModel::modelReset, notice_, &ListNotice::clearText);
    message_->setObjectName(QStringLiteral("viewerMessage"));
    // A file's name is shown as it stands, never read as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setMargin(6);
    message_->setAutoFillBackground(true);
    QPalette colors = message_->palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::white);
    message_->setPalette(colors);
    message_->hide();
    pool_.setMaxThreadCount(1);
}

PictureViewer::~PictureViewer() {
    supersede();
    pool_.clear();
    pool_.waitForDone();
}

QString PictureViewer::message() const {
    return message_->isHidden() ? QString() : message_->text();
}

QString PictureViewer::notice() const {
    return notice_->text();
}

void PictureViewer::showFailure(const QString& frameText, const QString& noticeText) {
    message_->setText(frameText);
    message_->setAccessibleName(frameText);
    const int width = frame_.innerSize().width();
    message_->setGeometry(PictureBox::kBorder, PictureBox::kBorder, width, message_->heightForWidth(width));
    message_->raise();
    message_->show();

    notice_->showText(noticeText);
    // The list keeps the focus after a click; a screen reader announces what changed on it
    // and on the notice, even when the same text shows again for another click.
    QAccessibleEvent noticeChanged(notice_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&noticeChanged);
    QAccessibleEvent listChanged(&files_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&listChanged);
    QAccessibleEvent alert(notice_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void PictureViewer::supersede() {
    if (current_) {
        current_->cancel = true;
        current_.reset();
    }
    loading_ = false;
}

void PictureViewer::pictureClick() {
    supersede();
    const QString name = files_.selectedFileName();
    if (name.isEmpty()) {
        image_.setPicture(QImage(), PictureBox::AutoSize::Off);
        showFailure(messages::noPictureSelected(), messages::noPictureSelected());
        emit loadFinished();
        return;
    }
    auto load = std::make_shared<Load>();
    load->fullName = joinPath(files_.path(), name);
    load->shownName = displayFileName(name);
    // The picture on the screen counts against the budget while it stays there.
    startLoad(load, QImage(), allocationLimitBytes() - image_.picture().sizeInBytes());
}

void PictureViewer::startLoad(const std::shared_ptr<Load>& load, QImage recycled, std::int64_t budget) {
    current_ = load;
    loading_ = true;
    // The work's captures reach the pool's thread through the pool's own lock: they are
    // handed over once they are made.
    static const char handedOver = 0;
    std::function<void()> work = [this, load, recycled = std::move(recycled), budget]() mutable {
        takeOver(&handedOver);
        // A load overtaken before it began does not open its file; either way it reports back
        // and is dropped there.
        LoadedPicture loaded;
        loaded.failure = LoadFailure::Cancelled;
        if (!load->cancel) {
            loaded = loadPicture(load->fullName, std::move(recycled), {budget, &load->cancel});
        }
        // The viewer waits for this thread before it goes, and a result posted to it goes
        // with it.
        results_.post([this, load, loaded = std::move(loaded)]() { finishLoad(load, loaded); });
    };
    handOver(&handedOver);
    pool_.start(std::move(work));
}

void PictureViewer::finishLoad(const std::shared_ptr<Load>& load, const LoadedPicture& loaded) {
    if (load != current_) {
        return;  // a newer click took its place
    }
    const QImage& shown = image_.picture();
    if (loaded.failure == LoadFailure::TooLarge && !shown.isNull() &&
        loaded.neededBytes <= allocationLimitBytes()) {
        // It may fit once the picture on the screen has gone (a decoder that could not say
        // what it needs is asked again too): the box is cleared, as it would be for the
        // refusal, and the old picture may lend its memory to the new one.
        QImage previous = shown;
        image_.setPicture(QImage(), PictureBox::AutoSize::Off);
        startLoad(load, std::move(previous), allocationLimitBytes());
        return;
    }
    current_.reset();
    loading_ = false;
    if (loaded.failure != LoadFailure::None) {
        image_.setPicture(QImage(), PictureBox::AutoSize::Off);
        showFailure(failureMessage(load->fullName, loaded),
                    messages::pictureNotShown(load->shownName, failureReason(loaded)));
    } else {
        message_->hide();
        notice_->clearText();
        image_.setPicture(loaded.picture, PictureBox::AutoSize::On);
    }
    emit loadFinished();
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
    switch (loaded.failure) {
        case LoadFailure::None:
            return {};
        case LoadFailure::NoSelection:
            return messages::noPictureSelected();
        default:
            return messages::pictureNotShown(displayFileName(fullName), failureReason(loaded));
    }
}

namespace {

// A file that would not open says why, in the words of every failed system call; one that
// failed part way cannot say more than the failure's kind.
QString openReason(const LoadedPicture& loaded, const QString& otherwise) {
    return loaded.error != 0 ? systemReason(loaded.error, ReadTarget::File) : otherwise;
}

}  // namespace

QString failureReason(const LoadedPicture& loaded) {
    QString reason;
    switch (loaded.failure) {
        case LoadFailure::None:
            return {};
        case LoadFailure::NoSelection:
            return messages::noPictureSelected();
        case LoadFailure::Missing:
            reason = openReason(loaded, messages::pictureMissing());
            break;
        case LoadFailure::NoAccess:
            reason = openReason(loaded, messages::pictureNoAccess());
            break;
        case LoadFailure::NotAFile:
            reason = messages::pictureNotAFile();
            break;
        case LoadFailure::ReadError:
            reason = openReason(loaded, messages::pictureReadError());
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
        case LoadFailure::FileTooLarge:
            reason = messages::pictureFileTooLarge();
            break;
        case LoadFailure::OutOfMemory:
            reason = messages::outOfMemory();
            break;
        case LoadFailure::Cancelled:
            break;
    }
    return reason;
}

}  // namespace velmira
