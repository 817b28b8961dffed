// File names as the lists show them, in their tooltips and to a screen reader: plain text,
// whole; and a file played or a picture shown through the accessibility interface alone.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include "app/Form1.h"
#include "controls/CommandButton.h"
#include "controls/FolderList.h"
#include "controls/PictureBox.h"
#include "media/DispatchId.h"
#include "media/PlayerControl.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"
#include "tests/widgets/viewer_fixtures.h"

namespace velmira::test {
namespace {

// What the toolkit draws for a tooltip: text it takes for markup is laid out as rich text.
QString tipAsShown(const QString& tip) {
    // A name handed over unescaped fails here: "<b>bold.wav" would be laid out as rich text and
    // come back as "bold.wav".
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    // A line separator becomes a newline, the character that the name of two lines really holds.
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// Each name would change in its own way if read as markup: tags vanish, entities turn into
// characters, runs of spaces shrink to one. The slashes are written as &#47; because a file name
// cannot contain one. The name with the override is displayed as "live.wav" although it ends in
// ".evil".
const std::vector<std::string> kMarkupNames{
    "<b>bold.wav",
    "<img src=&#47;dev&#47;zero>.wav",
    "<font color=#000000>hidden.wav",
    "&amp; &lt;x&gt;.wav",
    "two\nlines.wav",
    "\xE2\x80\xAEvaw.evil",  // a right-to-left override first
    "  spaced  out  .wav",
};

TEST(MarkupNames, ShowAsThemselvesInTheListsTheirTooltipsAndToAScreenReader) {
    TempFolder folder;
    for (const std::string& name : kMarkupNames) {
        writeFile(folder.file(name));
        // The prefix keeps each subfolder from clashing with the file of the same name beside it.
        makeFolder(folder.file("dir " + name));
    }
    FileList files(nullptr);
    files.setPath(folder.qpath());
    ASSERT_EQ(files.count(), int(kMarkupNames.size()));
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(&files);
    ASSERT_NE(readable, nullptr);
    ASSERT_EQ(readable->childCount(), files.count());
    FolderList folders(nullptr);
    folders.setPath(folder.qpath());
    // The subfolders are the last rows of the folder list. With 4 rows ahead of the 7 subfolders
    // the count is 11, and the first subfolder is row 4.
    const int firstSubfolder = folders.count() - int(kMarkupNames.size());

    for (int row = 0; row < files.count(); ++row) {
        const QString name = files.fileName(row);
        SCOPED_TRACE(name.toStdString());
        const QModelIndex entry = files.model()->index(row, 0);
        EXPECT_EQ(entry.data(Qt::DisplayRole).toString(), name);
        EXPECT_EQ(tipAsShown(entry.data(Qt::ToolTipRole).toString()), name);
        EXPECT_EQ(readable->child(row)->text(QAccessible::Name), name);
        EXPECT_EQ(readable->child(row)->role(), QAccessible::ListItem);

        // The same row offset fits both lists because a common prefix does not change the order of
        // the names.
        const QModelIndex subfolder = folders.model()->index(firstSubfolder + row, 0);
        EXPECT_EQ(tipAsShown(subfolder.data(Qt::ToolTipRole).toString()), QStringLiteral("dir ") + name);
    }
}

TEST(LongNames, AFileNameLongerThanItsListShowsWholeAsItsTooltip) {
    TempFolder folder;
    const std::string longName = std::string(60, 'x') + " " + std::string(60, 'y') + ".wav";
    writeFile(folder.file(longName));
    FileList files(nullptr);
    files.resize(150, 100);
    files.show();
    files.setPath(folder.qpath());
    ASSERT_EQ(files.count(), 1);
    const QRect place = files.visualRect(files.model()->index(0, 0));
    // The precondition of the test: the name must really be too wide for the list, whatever font
    // is in use.
    ASSERT_LT(files.viewport()->width(),
              files.fontMetrics().horizontalAdvance(QString::fromStdString(longName)));

    // Item views handle tooltips on their viewport, so the event goes there, with its position in
    // viewport coordinates; the global position is the place on the screen.
    QHelpEvent hover(QEvent::ToolTip, place.center(), files.viewport()->mapToGlobal(place.center()));
    QApplication::sendEvent(files.viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(tipAsShown(QToolTip::text()), QString::fromStdString(longName));
    // The tooltip belongs to the whole application and would otherwise stay up for the tests that
    // follow.
    QToolTip::hideText();
}

// The window in a folder of two sounds and two pictures; a screen reader's hands on its lists.
struct TwoOfEach {
    explicit TwoOfEach(const TempFolder& folder) {
        writeFile(folder.file("a.wav"));
        writeFile(folder.file("b.wav"));
        // The two pictures differ in size, so the size alone tells which one is shown.
        writeFile(folder.file("c.jpg"), encode(twoColourPicture(30, 20, Qt::red, Qt::blue), "JPEG"));
        writeFile(folder.file("d.jpg"), encode(twoColourPicture(40, 10, Qt::red, Qt::blue), "JPEG"));
    }
};

class ThroughTheAccessibilityInterface : public ::testing::Test {
protected:
    // Gives null if the list has no accessible interface, or the row no entry or no actions;
    // callers assert on the result before using it.
    QAccessibleActionInterface* actionsOf(FileList* files, int row) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(files);
        QAccessibleInterface* entry = list ? list->child(row) : nullptr;
        return entry ? entry->actionInterface() : nullptr;
    }

    // The order of these members matters: the files are written and the current folder is set
    // before the form is built, and destruction in reverse order removes the form first.
    TempFolder folder;
    TwoOfEach files{folder};
    CurrentFolder here{folder.path()};
    Form1 form{AudioOutput::Silent};
};

TEST_F(ThroughTheAccessibilityInterface, SelectingAFileMakesItTheCurrentOneAndItsDoubleClickPlaysIt) {
    form.show();
    form.Command1->click();
    QAccessibleActionInterface* second = actionsOf(form.File1, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // Row 1 is b.wav. The selection made through the interface must agree in three places: the
    // list's selected name, its current index and the state that the entry reports.
    second->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(form.File1->selectedFileName(), QStringLiteral("b.wav"));
    EXPECT_EQ(form.File1->currentIndex().row(), 1);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(form.File1)->child(1)->state().selected);

    ASSERT_TRUE(second->actionNames().contains(QStringLiteral("DoubleClick")));
    second->doAction(QStringLiteral("DoubleClick"));
    // The player must be given the full path, not just the name the list shows.
    EXPECT_EQ(form.MMControl1->dispatchProperty(DispatchId::FileName).toString(),
              folder.qpath() + QStringLiteral("/b.wav"));
}

TEST_F(ThroughTheAccessibilityInterface, ThePictureListsClickShowsThePicture) {
    form.show();
    form.Command1->click();
    QAccessibleActionInterface* second = actionsOf(form.File2, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->actionNames().contains(QAccessibleActionInterface::pressAction()));
    second->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form.File2->selectedFileName(), QStringLiteral("d.jpg"));
    // The picture may arrive after the action returns, so the test waits up to 10 seconds; 40 by
    // 10 is the size of d.jpg, while c.jpg is 30 by 20.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Picture4->picture().size() == QSize(40, 10); }, 10000))
        << form.Picture4->picture().width() << " × " << form.Picture4->picture().height();
}

}  // namespace
}  // namespace velmira::test
