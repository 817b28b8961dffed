#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>

#include "base/WindowQueue.h"
#include "viewer/LoadFailure.h"

class QLabel;

namespace velmira {

class FileList;
class ListNotice;
class PictureBox;
class ScrollBar;
// The picture pane's viewer: a click in the file list loads the picture into the image box,
// and the two bars move the box inside its frame. A picture that cannot be shown leaves the
// box cleared and says which file and why twice: over the foot of the file list, where the
// user just clicked and which is on the screen at the window's opening size, and in the
// frame, for the enlarged window. Both go at the next picture shown; the list's also when
// the list is filled again.
// A click opens and decodes the file on a worker thread and returns at once; the window shows
// what it showed until the picture (or the reason there is none) arrives, and only then does
// the box take the new picture and its size. A newer click supersedes an older load: the older
// one is told to stop and whatever it brings is dropped.
class PictureViewer : public QObject {
    Q_OBJECT

public:
    PictureViewer(FileList& files, PictureBox& frame, PictureBox& image, ScrollBar& horizontal,
                  ScrollBar& vertical);
    ~PictureViewer() override;

    void pictureClick();
    void horizontalChange();
    void verticalChange();

    // The message shown in the frame; empty while a picture shows.
    QString message() const;
    // The notice shown over the file list; empty while a picture shows.
    QString notice() const;
    // True from a click that starts a load until what it brought is on the screen.
    bool loading() const { return loading_; }

signals:
    // The newest click's load has ended and its picture or its reason shows.
    void loadFinished();

private:
    struct Load;
    void supersede();
    void startLoad(const std::shared_ptr<Load>& load, QImage recycled, std::int64_t budget);
    void finishLoad(const std::shared_ptr<Load>& load, const LoadedPicture& loaded);
    void showFailure(const QString& frameText, const QString& noticeText);

    FileList& files_;
    PictureBox& frame_;
    PictureBox& image_;
    ScrollBar& horizontal_;
    ScrollBar& vertical_;
    QLabel* message_;
    ListNotice* notice_;
    // What the decoding thread hands back; it goes after the pool, which waits for the thread.
    WindowQueue results_;
    // One thread: a superseded decode ends before the next one starts, so that two pictures
    // are never decoded side by side.
    QThreadPool pool_;
    std::shared_ptr<Load> current_;
    bool loading_ = false;
};

// The text that tells the user why the named file cannot be shown.
QString failureMessage(const QString& fullName, const LoadedPicture& loaded);
// Why a picture could not be shown, in a few words.
QString failureReason(const LoadedPicture& loaded);

}  // namespace velmira
