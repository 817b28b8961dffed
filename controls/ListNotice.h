#pragma once

#include <QWidget>

class QAbstractScrollArea;

namespace velmira {

// A short message at the foot of a list, telling the user why the list could not follow the
// last request: a folder or a file list that could not read its folder, a file list whose
// picture could not be shown. It stays until the list next reads its folder, and blocks
// nothing: the list's entries end above it, so every row can still be scrolled to. Long paths
// break anywhere, so the whole message shows in a narrow list. A screen reader hears it as an
// alert, and each new message as it comes.
class ListNotice : public QWidget {
    Q_OBJECT
public:
    explicit ListNotice(QAbstractScrollArea* list);

    QString text() const { return text_; }
    void showText(const QString& text);
    void clearText();
    // Whether the whole text shows in the room the list gives it.
    bool showsWholeText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void keepEntriesAbove();

    QAbstractScrollArea* list_;
    QString text_;
};

}  // namespace velmira
