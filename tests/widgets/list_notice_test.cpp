// The notice at the foot of a list: what it shows of a name from outside, what a screen reader
// meets, and that every entry of the list stays within reach while it shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTextDocument>

#include "base/Messages.h"
#include "controls/ListNotice.h"

namespace velmira {
namespace {

// A tooltip as the toolkit shows it: as markup when it looks like markup.
QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(ListNotice, ANameFromOutsideShowsAsItsOwnCharactersAndIsReadAsAnAlert) {
    QListView list;
    list.resize(170, 150);
    list.show();
    ListNotice notice(&list);
    const QString names[] = {
        QStringLiteral("<img src=&#47;dev&#47;zero>.jpg"),
        QStringLiteral("<font color=#000000>x.jpg"),
        QStringLiteral("\u202Egpj.evil"),
        QStringLiteral("two\nlines.jpg"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        notice.showText(messages::pictureNotShown(name, messages::pictureDamaged()));
        const QString expected = QStringLiteral("画像を表示できません: \u2068") + name +
                                 QStringLiteral("\u2069（画像のデータが壊れています）");
        EXPECT_EQ(notice.text(), expected);
        EXPECT_EQ(shownToolTip(list.toolTip()), expected);
        EXPECT_EQ(list.accessibleDescription(), expected);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&notice);
        ASSERT_TRUE(spoken);
        EXPECT_EQ(spoken->role(), QAccessible::AlertMessage);
        EXPECT_EQ(spoken->text(QAccessible::Name), expected);
        ASSERT_TRUE(spoken->textInterface());
        EXPECT_EQ(spoken->textInterface()->text(0, spoken->textInterface()->characterCount()), expected);
    }
}

TEST(ListNotice, WhileItShowsEveryEntryOfTheListCanBeScrolledIntoSight) {
    QStringList entries;
    for (int i = 0; i < 30; ++i) {
        entries << QStringLiteral("picture-%1.jpg").arg(i);
    }
    QStringListModel model(entries);
    QListView list;
    list.setModel(&model);
    list.resize(170, 150);
    list.show();
    ListNotice notice(&list);
    notice.showText(messages::pictureNotShown(QStringLiteral("a-rather-long-picture-name.jpg"),
                                              messages::pictureTruncated()));
    const QModelIndex last = model.index(29);
    for (const int height : {150, 110}) {
        SCOPED_TRACE(height);
        list.resize(170, height);
        QApplication::processEvents();
        ASSERT_TRUE(notice.isVisible());
        EXPECT_GT(notice.height(), 2 * notice.fontMetrics().height());  // a notice of several lines
        list.scrollTo(last);
        const QRect row = list.visualRect(last).translated(list.viewport()->pos());
        EXPECT_FALSE(row.isEmpty());
        EXPECT_LT(row.bottom(), notice.y()) << "the last entry lies under the notice";
        EXPECT_GE(row.top(), list.viewport()->y());
    }
    // A second notice on the same list, gone again, leaves the first one's room as it was.
    ListNotice other(&list);
    other.showText(QStringLiteral("短い"));
    other.clearText();
    list.scrollTo(last);
    EXPECT_LT(list.visualRect(last).translated(list.viewport()->pos()).bottom(), notice.y());
    // Gone, the notice gives its room back to the entries.
    notice.clearText();
    QApplication::processEvents();
    EXPECT_EQ(list.viewport()->geometry().bottom(), list.height() - list.frameWidth() - 1);
}

}  // namespace
}  // namespace velmira
