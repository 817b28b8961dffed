// A picture that cannot be shown is told where the user clicked: over the picture file list,
// on the screen at the window's opening size, and to a screen reader.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <vector>

#include "tests/widgets/viewer_window.h"

namespace velmira::test {
namespace {

struct HeardEvent {
    QObject* object;
    QAccessible::Event type;
};
std::vector<HeardEvent> heard;

void hear(QAccessibleEvent* event) {
    heard.push_back({event->object(), event->type()});
}

bool wasHeard(QObject* object, QAccessible::Event type) {
    for (const HeardEvent& event : heard) {
        if (event.object == object && event.type == type) {
            return true;
        }
    }
    return false;
}

// The window at its opening size with the picture list on the screen.
struct OpeningSize {
    ViewerWindow window;
    OpeningSize() {
        Form1& form = window.form();
        form.resize(379, 725);
        form.show();
        form.File2->show();
        QApplication::processEvents();
        // As when a screen reader is running: events are sent only then.
        QAccessible::setActive(true);
        QAccessible::installUpdateHandler(hear);
        heard.clear();
    }
    ~OpeningSize() { QAccessible::installUpdateHandler(nullptr); }
    QWidget* notice() { return window.form().File2->findChild<QWidget*>(QStringLiteral("pictureNotice")); }
};

TEST(ViewerNotice, ABrokenPictureIsToldOverTheFileListInSightAndAloud) {
    OpeningSize opened;
    ViewerWindow& window = opened.window;
    Form1& form = window.form();
    const QByteArray jpeg = encode(twoColourPicture(60, 40, Qt::red, Qt::blue), "jpeg");
    window.put("good.jpg", jpeg);
    window.put("broken.jpg", jpeg.left(jpeg.size() / 2));
    heard.clear();
    window.click(QStringLiteral("broken.jpg"));

    const QString expected =
        QStringLiteral("画像を表示できません: broken.jpg（ファイルが途中で切れています）");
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

// Qt hands change events to the update handler only while an accessibility bridge is active,
// which the offscreen platform never is; where one is (a desktop session with a screen
// reader), this checks that the notice is announced, also when the same text shows again.
TEST(ViewerNotice, TheNoticeIsAnnouncedToAScreenReader) {
    OpeningSize opened;
    if (!QAccessible::isActive()) {
        GTEST_SKIP() << "no accessibility bridge is active on the "
                     << QGuiApplication::platformName().toStdString()
                     << " platform, so Qt delivers no change events in this process";
    }
    ViewerWindow& window = opened.window;
    window.put("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4));
    for (int time = 0; time < 2; ++time) {
        heard.clear();
        window.click(QStringLiteral("broken.jpg"));
        EXPECT_TRUE(wasHeard(opened.notice(), QAccessible::NameChanged));
        EXPECT_TRUE(wasHeard(window.form().File2, QAccessible::DescriptionChanged));
    }
}

TEST(ViewerNotice, NoSelectionIsToldAndAListFilledAgainDropsTheNotice) {
    OpeningSize opened;
    ViewerWindow& window = opened.window;
    Form1& form = window.form();
    window.put("notes.jpg", QByteArray("not a picture\n"));
    window.click(QStringLiteral("notes.jpg"));
    QWidget* notice = opened.notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name).toStdString(),
              "画像を表示できません: notes.jpg（画像ファイルではないか、対応していない形式です）");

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
