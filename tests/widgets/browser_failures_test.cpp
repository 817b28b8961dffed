// Folders and volumes that cannot be read: the lists stay where they were and say why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>

#include "app/Form1.h"
#include "controls/DriveList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

// Lays out a home and a usb tree, with folders made before the files put in them. The photo is
// there to be left out: the first pane's media filter must list only song.mid in usb.
struct StartFolder {
    explicit StartFolder(const TempFolder& folder) {
        makeFolder(folder.file("home/work/target"));
        writeFile(folder.file("home/work/here.wav"));
        writeFile(folder.file("home/work/target/inside.wav"));
        makeFolder(folder.file("usb/music"));
        writeFile(folder.file("usb/song.mid"));
        writeFile(folder.file("usb/photo.jpg"));
        writeFile(folder.file("usb/music/track.wav"));
    }
};

// The members are built in the order they are declared, and the order matters: the files must
// exist and the working folder must be home/work before the form is made, because its panes open
// on the working folder.
class BrowserFailures : public ::testing::Test {
protected:
    QString path(const std::string& name) const { return QString::fromStdString(folder.file(name)); }

    TempFolder folder;
    StartFolder files{folder};
    CurrentFolder here{folder.file("home/work")};
    Form1 form{AudioOutput::Silent};
    const QString work = path("home/work");
    const QString target = path("home/work/target");
};

// The pane stands where it stood, and the user is told about the folder and the reason.
void expectStayedAndTold(const Form1& form, const QString& folder, const QString& failed,
                         const QString& reason) {
    EXPECT_EQ(form.Dir1->path(), folder);
    EXPECT_EQ(form.File1->path(), folder);
    // Fits only a pane that stands on home/work with its media filter, since here.wav is the one
    // file there.
    EXPECT_EQ(form.File1->fileNames(), QStringList{"here.wav"});
    EXPECT_TRUE(form.Dir1->notice().contains(failed)) << form.Dir1->notice().toStdString();
    EXPECT_TRUE(form.Dir1->notice().contains(reason)) << form.Dir1->notice().toStdString();
}

TEST_F(BrowserFailures, OpeningAFolderThatCannotBeReadKeepsTheLastOne) {
    ASSERT_EQ(chmod(folder.file("home/work/target").c_str(), 0), 0);
    WithoutFileOverride asAUser;
    if (!WithoutFileOverride::modeIsEnforced(folder.file("home/work/target"))) {
        GTEST_SKIP() << "this process reads folders of mode 000 and cannot give up that right";
    }
    WorkersWithoutFileOverride workersAsAUser;
    form.Dir1->setPath(target);
    expectStayedAndTold(form, work, target, QStringLiteral("アクセスが拒否されました"));
}

TEST_F(BrowserFailures, OpeningAFolderThatVanishedOrBecameAFileKeepsTheLastOne) {
    const std::string targetBytes = folder.file("home/work/target");
    std::filesystem::remove_all(targetBytes);
    form.Dir1->setPath(target);
    expectStayedAndTold(form, work, target, QStringLiteral("フォルダーが見つかりません"));

    // A plain file now takes the folder's name, so the same path fails for a different reason.
    writeFile(targetBytes);
    form.Dir1->setPath(target);
    expectStayedAndTold(form, work, target, QStringLiteral("フォルダーではありません"));

    // A later folder that opens clears the notice.
    form.Dir1->setPath(path("usb/music"));
    EXPECT_EQ(form.File1->fileNames(), QStringList{"track.wav"});
    EXPECT_TRUE(form.Dir1->notice().isEmpty());
}

// Here the folder opened normally and disappears afterwards, so it is the file list's refill that
// fails. The path and the old names stay, and the notice appears on the file list, not on the
// folder list.
TEST_F(BrowserFailures, EditingTheFilterWhenTheFolderHasVanishedKeepsItsLastNames) {
    form.Dir1->setPath(target);
    ASSERT_EQ(form.File1->fileNames(), QStringList{"inside.wav"});
    std::filesystem::remove_all(folder.file("home/work/target"));
    typeText(form.Combo1->lineEdit(), QStringLiteral(";*.txt"));
    EXPECT_EQ(form.File1->path(), target);
    EXPECT_EQ(form.File1->fileNames(), QStringList{"inside.wav"});
    EXPECT_TRUE(form.File1->notice().contains(target)) << form.File1->notice().toStdString();
    EXPECT_TRUE(form.File1->notice().contains(QStringLiteral("フォルダーが見つかりません")));
}

TEST_F(BrowserFailures, FolderLinksAreFollowedAndLoopsLeadNowhere) {
    // A relative link is resolved from the folder that holds it, so ../../usb leads from home/work
    // to the usb tree. The second link points at itself and can never be resolved.
    ASSERT_EQ(symlink("../../usb", folder.file("home/work/tousb").c_str()), 0);
    ASSERT_EQ(symlink("loop", folder.file("home/work/loop").c_str()), 0);
    form.Dir1->setPath(path("home/work/tousb"));
    EXPECT_EQ(form.File1->fileNames(), QStringList{"song.mid"});
    form.Dir1->setPath(path("home/work/loop"));
    // The pane stays on the last folder that opened, under the link's own path and not the path it
    // leads to.
    EXPECT_EQ(form.Dir1->path(), path("home/work/tousb"));
    EXPECT_TRUE(form.Dir1->notice().contains(QStringLiteral("シンボリックリンクが循環しています")))
        << form.Dir1->notice().toStdString();
}

// Three volumes laid out in the temp folder: the one holding the start folder, one plugged
// in, and one that was pulled out after the list was made.
VolumeSource fakeVolumes(const QString& home, const QString& usb, const QString& gone) {
    // The first function lists the volumes and the second says whether a root is still there. Both
    // capture copies, so they stay valid after the caller's strings are gone.
    return {[=] {
                return QList<Volume>{{gone, QStringLiteral("OLD")}, {home, {}}, {usb, QStringLiteral("USB")}};
            },
            [=](const QString& root) { return root != gone; }};
}

TEST_F(BrowserFailures, ChoosingADriveMovesFolderListAndFileListInTheSameAction) {
    const QString home = path("home");
    const QString usb = path("usb");
    form.Drive1->setVolumeSource(fakeVolumes(home, usb, path("gone")));
    ASSERT_TRUE(waitForFolders(*form.Drive1, *form.Drive2));
    ASSERT_EQ(form.Drive1->count(), 3);
    EXPECT_EQ(form.Drive1->itemData(0).toString(), home);
    EXPECT_EQ(form.Drive1->itemText(2), usb + QStringLiteral("  [USB]"));
    EXPECT_EQ(form.Drive1->currentFolder(), work);

    form.Drive1->setCurrentIndex(0);
    pressKey(form.Drive1, Qt::Key_End);
    // No event has been processed in between: the folder list and the file list followed
    // inside the drive list's change.
    EXPECT_EQ(form.Drive1->drive(), usb);
    EXPECT_EQ(form.Dir1->path(), usb);
    EXPECT_EQ(form.File1->path(), usb);
    EXPECT_EQ(form.File1->fileNames(), QStringList{"song.mid"});
    EXPECT_EQ(form.Dir2->path(), work);
    EXPECT_EQ(form.File2->path(), work);

    // Back on its own volume, the drive stands on the current working folder again.
    pressKey(form.Drive1, Qt::Key_Home);
    EXPECT_EQ(form.Dir1->path(), work);
    EXPECT_EQ(form.File1->fileNames(), QStringList{"here.wav"});
}

TEST_F(BrowserFailures, ADriveThatIsGoneIsNotTaken) {
    const QString gone = path("gone");
    form.Drive1->setVolumeSource(fakeVolumes(path("home"), path("usb"), gone));
    ASSERT_TRUE(waitForFolders(*form.Drive1, *form.Drive2));
    ASSERT_EQ(form.Drive1->itemData(1).toString(), gone);
    pressKey(form.Drive1, Qt::Key_Down);
    EXPECT_EQ(form.Drive1->drive(), path("home"));
    EXPECT_EQ(form.Drive1->currentIndex(), 0);
    expectStayedAndTold(form, work, gone, QStringLiteral("マウントされていません"));
}

TEST_F(BrowserFailures, ADriveWhoseFolderCannotBeOpenedIsNotTaken) {
    const QString usb = path("usb");
    form.Drive1->setVolumeSource(fakeVolumes(path("home"), usb, path("gone")));
    ASSERT_TRUE(waitForFolders(*form.Drive1, *form.Drive2));
    std::filesystem::remove_all(folder.file("usb"));
    pressKey(form.Drive1, Qt::Key_End);
    EXPECT_EQ(form.Drive1->drive(), path("home"));
    expectStayedAndTold(form, work, usb, QStringLiteral("フォルダーが見つかりません"));
}

TEST(MachineVolumes, HoldTheCurrentFolderFirstAndNoKernelViews) {
    DriveList drives(nullptr);
    ASSERT_TRUE(waitForFolders(drives));
    ASSERT_GT(drives.count(), 0);
    const QString first = drives.itemData(0).toString();
    EXPECT_EQ(drives.drive(), first);
    EXPECT_TRUE(currentWorkingFolder().startsWith(first)) << first.toStdString();
    for (int i = 0; i < drives.count(); ++i) {
        const QString root = drives.itemData(i).toString();
        for (const char* kernel : {"/proc", "/sys", "/dev"}) {
            EXPECT_FALSE(root.startsWith(QString::fromLatin1(kernel))) << root.toStdString();
        }
    }
}

}  // namespace
}  // namespace velmira::test
