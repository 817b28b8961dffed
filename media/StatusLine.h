#pragma once

#include <QLabel>
#include <QString>

#include "media/PreOpenCheck.h"

namespace velmira {

// The player's status line. It shows a message with the file's bare name, in letters as
// large as the room allows and wrapped over as many lines as it needs, so the whole reason
// is always on screen; when even the smallest letters leave no room, the middle of the name
// gives way, never the reason. The whole path stays in the tooltip.
//
// A screen reader meets the line as a status bar: the line as it is shown is its name and its
// text, the message with the whole path its description, and each new message is announced.
// The tooltip shows the whole path as plain text.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    static constexpr int kLargestPixels = 12;
    static constexpr int kSmallestPixels = 9;

    explicit StatusLine(QWidget* parent);

    // path is the file's whole name as shown to the user; empty for a message naming none.
    void showMessage(const FileMessage& message, const QString& path);
    QString fullText() const { return fullText_; }
    QString shownText() const { return text(); }
    int letterPixels() const { return pixels_; }

    // The bare name of a path ("/a/b/c.wav" gives "c.wav"; a folder "/a/b/" gives "b/").
    static QString bareName(const QString& path);
    // At most length characters of name, its middle replaced by "…" when it is longer.
    static QString elideMiddle(const QString& name, int length);

signals:
    // A new message, as the line shows it.
    void messageShown(const QString& shownText);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    bool fits(const QString& text, int pixels) const;

    FileMessage message_;
    QString path_;
    QString fullText_;
    int pixels_ = kLargestPixels;
};

// A short mark beside the status line for a state that lasts (no sound device): a word or two
// on the screen, the whole note for a screen reader and under the pointer, announced once when
// it first shows.
class StatusMark : public QLabel {
    Q_OBJECT
public:
    StatusMark(QWidget* parent, const QString& mark, const QString& note);
    void showOnce();
};

}  // namespace velmira
