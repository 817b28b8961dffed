// A folder or a volume that never answers, as a dead network share: the window opens, the
// panel opens, the other pane works, and the list that waits says so.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/Form1.h"
#include "controls/CommandButton.h"
#include "controls/DriveList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

const QString kLoading = QStringLiteral("読み込み中…");

// The list says it waits on the screen and to a screen reader, and offers no file meanwhile.
void expectWaiting(const QAbstractItemView& list) {
    const QLabel* label = list.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), kLoading);
    EXPECT_TRUE(label->isVisibleTo(&list));
    EXPECT_EQ(list.accessibleDescription(), kLoading);
    EXPECT_EQ(list.model()->rowCount(), 0);
}

struct Folders {
    explicit Folders(const TempFolder& folder) {
        for (const char* name : {"share", "work", "other"}) {
            makeFolder(folder.file(name));
        }
        writeFile(folder.file("share/a.wav"));
        writeFile(folder.file("share/b.jpg"));
        writeFile(folder.file("work/here.wav"));
        writeFile(folder.file("work/here.jpg"));
        writeFile(folder.file("other/c.jpg"));
        writeFile(folder.file("other/d.txt"));
    }
};

class Unanswered : public ::testing::Test {
protected:
    QString path(const char* name) const { return folder.qpath() + QLatin1Char('/') + QLatin1String(name); }

    TempFolder folder;
    Folders files{folder};
    const QString share = path("share");
    ReadingGate gate{share};
};

TEST_F(Unanswered, AStartFolderThatNeverAnswersLetsTheWindowAndThePanelOpenAndTheOtherPaneWork) {
    CurrentFolder here(folder.file("share"));
    Form1 form{AudioOutput::Silent};
    ASSERT_GE(gate.held(), 1) << "the start folder's reading never reached the file system";
    form.show();
    form.Command1->click();
    ASSERT_TRUE(form.File1->isVisible());

    for (const FileList* files : {form.File1, form.File2}) {
        EXPECT_TRUE(files->waiting());
        EXPECT_EQ(files->path(), share);
        expectWaiting(*files);
    }
    EXPECT_TRUE(form.Dir1->waiting());
    EXPECT_EQ(form.Dir1->path(), share);
    // The ancestors are there to climb out by.
    EXPECT_EQ(form.Dir1->entryText(form.Dir1->count() - 1), QStringLiteral("share"));

    // The picture pane goes elsewhere and works at once, typing included.
    form.Dir2->setPath(path("other"));
    EXPECT_FALSE(form.Dir2->waiting());
    EXPECT_FALSE(form.File2->waiting());
    EXPECT_EQ(form.File2->fileNames(), QStringList{"c.jpg"});
    typeText(form.Combo2->lineEdit(), QStringLiteral(";*.txt"));
    EXPECT_EQ(form.File2->fileNames(), (QStringList{"c.jpg", "d.txt"}));

    // The share answers at last: the media pane fills, the picture pane stays where it went.
    gate.open();
    ASSERT_TRUE(waitForFolders(*form.Dir1, *form.File1));
    EXPECT_EQ(form.File1->fileNames(), QStringList{"a.wav"});
    EXPECT_TRUE(form.File1->accessibleDescription().isEmpty());
    EXPECT_EQ(form.Dir2->path(), path("other"));
    EXPECT_EQ(form.File2->fileNames(), (QStringList{"c.jpg", "d.txt"}));
}

TEST_F(Unanswered, AFolderThatNeverAnswersIsTakenAtOnceAndTheNextFolderDoesNotWaitBehindIt) {
    CurrentFolder here(folder.file("work"));
    Form1 form{AudioOutput::Silent};
    QStringList seen;
    QObject::connect(form.Dir1, &FolderList::changed, [&] { seen.append(form.File1->path()); });

    form.Dir1->setPath(share);
    // The change was raised inside setPath, and the file list followed it there.
    EXPECT_EQ(seen, QStringList{share});
    EXPECT_TRUE(form.Dir1->waiting());
    expectWaiting(*form.File1);
    EXPECT_EQ(form.File1->selectedFileName(), QString());

    form.Dir1->setPath(path("work"));
    EXPECT_FALSE(form.Dir1->waiting());
    EXPECT_EQ(form.File1->fileNames(), QStringList{"here.wav"});
    EXPECT_TRUE(form.File1->accessibleDescription().isEmpty());

    // The late answer for the share is dropped: a newer request has superseded it.
    gate.open();
    QTest::qWait(100);
    EXPECT_EQ(form.Dir1->path(), path("work"));
    EXPECT_EQ(form.File1->path(), path("work"));
    EXPECT_EQ(form.File1->fileNames(), QStringList{"here.wav"});
}

TEST_F(Unanswered, AFolderThatFailsAfterTheWaitTakesTheListBackToTheLastFolderRead) {
    CurrentFolder here(folder.file("work"));
    Form1 form{AudioOutput::Silent};
    form.Dir1->setPath(share);
    ASSERT_TRUE(form.Dir1->waiting());
    std::filesystem::remove_all(folder.file("share"));
    gate.open();
    ASSERT_TRUE(waitForFolders(*form.Dir1, *form.File1));
    EXPECT_EQ(form.Dir1->path(), path("work"));
    EXPECT_EQ(form.File1->path(), path("work"));
    EXPECT_EQ(form.File1->fileNames(), QStringList{"here.wav"});
    EXPECT_TRUE(form.Dir1->notice().contains(share)) << form.Dir1->notice().toStdString();
    EXPECT_TRUE(form.Dir1->notice().contains(QStringLiteral("フォルダーが見つかりません")));
}

// The control of the window that holds the focus, by its name.
QString focusedControl(const Form1& form) {
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == &form) {
            return widget->objectName();
        }
    }
    return QStringLiteral("(none)");
}

TEST_F(Unanswered, TheBrowsersKeepTheirTabOrderWhileTheirListsWait) {
    CurrentFolder here(folder.file("share"));
    Form1 form{AudioOutput::Silent};
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Command1->click();
    ASSERT_TRUE(form.File1->waiting());
    // Tab order 5 Drive2, 6 Dir2, 7 File2, 8 Combo2, then 10 Picture3; 15 Drive1, 16 Combo1,
    // 17 Dir1, 18 File1, then round to 0 Picture1.
    for (const auto& [start, expected] :
         {std::pair{form.Drive2, QStringList{"Dir2", "File2", "Combo2", "Picture3"}},
          std::pair{form.Drive1, QStringList{"Combo1", "Dir1", "File1", "Picture1"}}}) {
        start->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (qsizetype step = 0; step < expected.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(focusedControl(form));
        }
        EXPECT_EQ(walked, expected) << "from " << start->objectName().toStdString();
    }
}

VolumeSource volumes(const QString& home, const QString& share, const QString& other) {
    return {
        [=] {
            return QList<Volume>{{home, {}}, {share, QStringLiteral("NAS")}, {other, QStringLiteral("USB")}};
        },
        [](const QString&) { return true; }};
}

TEST_F(Unanswered, AVolumeThatNeverAnswersWaitsInItsOwnEntryWhileTheOtherDriveListWorks) {
    CurrentFolder here(folder.file("work"));
    Form1 form{AudioOutput::Silent};
    const QString other = path("other");
    form.Drive1->setVolumeSource(volumes(path("work"), share, other));
    form.Drive2->setVolumeSource(volumes(path("work"), share, other));
    ASSERT_TRUE(waitForFolders(*form.Drive1, *form.Drive2));
    ASSERT_EQ(form.Drive1->itemData(1).toString(), share);

    pressKey(form.Drive1, Qt::Key_Down);
    EXPECT_EQ(form.Drive1->waitingDrive(), share);
    EXPECT_EQ(form.Drive1->currentText(), share + QStringLiteral("  [NAS]  ") + kLoading);
    EXPECT_EQ(form.Drive1->drive(), path("work"));
    EXPECT_EQ(form.Dir1->path(), path("work"));

    pressKey(form.Drive2, Qt::Key_End);
    EXPECT_EQ(form.Drive2->drive(), other);
    EXPECT_EQ(form.File2->fileNames(), QStringList{"c.jpg"});

    // Another drive in the same list does not wait behind the share, and drops it.
    pressKey(form.Drive1, Qt::Key_End);
    EXPECT_EQ(form.Drive1->drive(), other);
    EXPECT_EQ(form.Drive1->waitingDrive(), QString());
    EXPECT_EQ(form.Drive1->itemText(1), share + QStringLiteral("  [NAS]"));
    EXPECT_EQ(form.Dir1->path(), other);

    gate.open();
    QTest::qWait(100);
    EXPECT_EQ(form.Drive1->drive(), other);
    EXPECT_EQ(form.Dir1->path(), other);
}

}  // namespace
}  // namespace velmira::test
