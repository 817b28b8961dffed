// A picture that cannot be shown is told where the user clicked: over the picture file list,
// on the screen at the window's opening size, and in what a screen reader reads. (Qt sends
// accessibility change events only while a bridge to a screen reader is active, never on the
// offscreen platform; the end-to-end test hears them through the real one.)

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include "base/FileNames.h"
#include "tests/widgets/viewer_window.h"

namespace velmira::test {
namespace {

// The window at its opening size with the picture list on the screen.
struct OpeningSize {
    ViewerWindow window;
    OpeningSize() {
        Form1& form = window.form();
        form.resize(379, 725);
        form.show();
        form.File2->show();
        QApplication::processEvents();
    }
    QWidget* notice() { return window.form().File2->findChild<QWidget*>(QStringLiteral("pictureNotice")); }
};

TEST(ViewerNotice, ABrokenPictureIsToldOverTheFileListInSightAndAloud) {
    OpeningSize opened;
    ViewerWindow& window = opened.window;
    Form1& form = window.form();
    const QByteArray jpeg = encode(twoColourPicture(60, 40, Qt::red, Qt::blue), "jpeg");
    window.put("good.jpg", jpeg);
    window.put("broken.jpg", jpeg.left(jpeg.size() / 2));
    window.click(QStringLiteral("broken.jpg"));

    const QString expected =
        QStringLiteral("画像を表示できません: \u2068broken.jpg\u2069（ファイルが途中で切れています）");
    QWidget* notice = opened.notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // Inside the list and inside the window as it opens, and not cut to fit the list.
    const QRect place(notice->mapTo(&form, QPoint(0, 0)), notice->size());
    EXPECT_TRUE(QRect(0, 0, 379, 725).contains(place)) << place.x() << "," << place.y();
    EXPECT_TRUE(form.File2->geometry().contains(place));
    EXPECT_LT(place.height(), form.File2->height() / 2);
    EXPECT_GT(place.height(), notice->fontMetrics().height());

    // What a screen reader reads, and the events that make it read it.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(notice);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), expected.toStdString());
    EXPECT_EQ(form.File2->accessibleDescription().toStdString(), expected.toStdString());

    // A good picture takes it away.
    window.click(QStringLiteral("good.jpg"));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(form.File2->accessibleDescription().toStdString(), "");
    EXPECT_EQ(form.Picture4->picture().size(), QSize(60, 40));
}

TEST(ViewerNotice, TheNoticeNamesTheClickedFileWhereverItSortsInTheList) {
    OpeningSize opened;
    ViewerWindow& window = opened.window;
    window.put("a-good.jpg", encode(twoColourPicture(20, 20, Qt::red, Qt::blue), "jpeg"));
    window.put("b-notes.jpg", QByteArray("not a picture\n"));
    window.put("c-good.jpg", encode(twoColourPicture(20, 20, Qt::red, Qt::blue), "jpeg"));
    window.click(QStringLiteral("b-notes.jpg"));
    QWidget* notice = opened.notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name).toStdString(),
        "画像を表示できません: \u2068b-notes.jpg\u2069（画像ファイルではないか、対応していない形式です）");
}

TEST(ViewerNotice, ANameThatLooksLikeMarkupShowsAsItStands) {
    ViewerWindow window;
    Form1& form = window.form();
    // A picture elsewhere, named through entities, since a file name cannot hold "/".
    const QImage tall(40, 600, QImage::Format_RGB32);
    writeFile(window.folder().file("tall.png"), encode(tall, "png"));
    QString source = QString::fromStdString(window.folder().file("tall.png"));
    source.replace(QLatin1Char('/'), QStringLiteral("&#47;"));
    const QString name = QStringLiteral("<img src=%1>.jpg").arg(source);
    window.put(name.toStdString(), QByteArray("not a picture"));
    window.click(name);

    const auto* label = form.Picture3->findChild<QLabel*>(QStringLiteral("viewerMessage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(window.message(),
              QStringLiteral(
                  "画像を表示できません: \u2068%1\u2069（画像ファイルではないか、対応していない形式です）")
                  .arg(joinPath(window.folder().qpath(), name)));
    // Read as markup, the label would hold the 600-pixel picture; as text it is a few lines.
    EXPECT_LT(label->height(), 200);
}

TEST(ViewerNotice, NoSelectionIsToldAndAListFilledAgainDropsTheNotice) {
    OpeningSize opened;
    ViewerWindow& window = opened.window;
    Form1& form = window.form();
    window.put("notes.jpg", QByteArray("not a picture\n"));
    window.click(QStringLiteral("notes.jpg"));
    QWidget* notice = opened.notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name).toStdString(),
        "画像を表示できません: \u2068notes.jpg\u2069（画像ファイルではないか、対応していない形式です）");

    form.File2->clearSelection();
    form.File2_Click();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name).toStdString(),
              "ファイルが選ばれていないため、画像を表示できません");

    TempFolder other;
    form.File2->setPath(other.qpath());
    EXPECT_FALSE(notice->isVisible());
}

}  // namespace
}  // namespace velmira::test
