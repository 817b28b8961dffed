// The drive lists: the machine's volumes from one read of the mount table, and each drive
// list moving its own pane only.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>

#include "app/Form1.h"
#include "controls/DriveList.h"
#include "controls/FolderList.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

// A mount table of 3,000 lines in a file, read through the one reader, which counts its reads.
class ManyMounts : public ::testing::Test {
protected:
    void SetUp() override {
        QByteArray table =
            "/dev/vda1 / ext4 rw,relatime 0 0\n"
            "proc /proc proc rw 0 0\n"
            "sysfs /sys sysfs rw 0 0\n"
            "tmpfs /run tmpfs rw 0 0\n"
            "cgroup2 /mnt/cgroup cgroup2 rw 0 0\n"
            "server:/export/music /mnt/music\\040box nfs4 rw 0 0\n";
        for (int i = 0; i < 2994; ++i) {
            table += QStringLiteral("/dev/vdb%1 /mnt/disk%2 ext4 rw 0 0\n")
                         .arg(i)
                         .arg(i, 4, 10, QLatin1Char('0'))
                         .toLatin1();
        }
        ASSERT_EQ(table.count('\n'), 3000);
        QFile file(QString::fromStdString(folder.file("mounts")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(table);
    }
    MountTable countingReader() {
        return [this] {
            ++reads;
            QFile file(QString::fromStdString(folder.file("mounts")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
    }

    TempFolder folder;
    CurrentFolder here{folder.path()};
    std::atomic<int> reads{0};
};

TEST_F(ManyMounts, AreListedFromOneReadOfTheTableEachTimeTheListIsMade) {
    DriveList drives(nullptr, machineVolumes(countingReader()));
    ASSERT_TRUE(waitForFolders(drives));
    EXPECT_EQ(reads, 1);
    // Every ext4 and nfs4 volume, the current folder's first; none of the kernel's views.
    ASSERT_EQ(drives.count(), 2996);
    EXPECT_EQ(drives.itemText(0), QStringLiteral("/  [vda1]"));
    EXPECT_EQ(drives.drive(), QStringLiteral("/"));
    EXPECT_EQ(drives.itemText(1), QStringLiteral("/mnt/disk0000  [vdb0]"));
    EXPECT_EQ(drives.itemText(2994), QStringLiteral("/mnt/disk2993  [vdb2993]"));
    EXPECT_EQ(drives.itemText(2995), QStringLiteral("/mnt/music box  [music]"));

    drives.showPopup();
    ASSERT_TRUE(waitForFolders(drives));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(drives.count(), 2996);
    drives.hidePopup();

    // Trying a volume that is in the table reads it once more, and no folder of it opens here.
    QString failure;
    QObject::connect(&drives, &DriveList::readFailed, [&](const QString& message) { failure = message; });
    drives.setDrive(QStringLiteral("/mnt/disk0007"));
    ASSERT_TRUE(waitForFolders(drives));
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(drives.drive(), QStringLiteral("/"));
    EXPECT_TRUE(failure.contains(QStringLiteral("/mnt/disk0007"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("フォルダーが見つかりません"))) << failure.toStdString();
}

TEST_F(ManyMounts, AVolumeGoneFromTheTableIsNotMounted) {
    DriveList drives(nullptr, machineVolumes(countingReader()));
    ASSERT_TRUE(waitForFolders(drives));
    QString failure;
    QObject::connect(&drives, &DriveList::readFailed, [&](const QString& message) { failure = message; });
    drives.setDrive(folder.qpath());
    ASSERT_TRUE(waitForFolders(drives));
    EXPECT_EQ(drives.drive(), QStringLiteral("/"));
    EXPECT_TRUE(failure.contains(QStringLiteral("マウントされていません"))) << failure.toStdString();
}

// Two volumes laid out in the temp folder: the one holding the start folder, and a stick.
struct TwoVolumes {
    explicit TwoVolumes(const TempFolder& folder) {
        for (const char* name :
             {"home/work/here.jpg", "home/work/here.wav", "usb/photo.jpg", "usb/song.mid", "usb/notes.txt"}) {
            makeFolder(std::filesystem::path(folder.file(name)).parent_path());
            writeFile(folder.file(name));
        }
    }
};

class PictureDrive : public ::testing::Test {
protected:
    QString path(const char* name) const { return folder.qpath() + QLatin1Char('/') + QLatin1String(name); }
    VolumeSource volumes() const {
        return {[home = path("home"), usb = path("usb")] {
                    return QList<Volume>{{home, {}}, {usb, QStringLiteral("USB")}};
                },
                [](const QString&) { return true; }};
    }

    TempFolder folder;
    TwoVolumes files{folder};
    CurrentFolder here{folder.file("home/work")};
    Form1 form{AudioOutput::Silent};
};

TEST_F(PictureDrive, ChoosingADriveInThePicturePaneMovesThatPaneOnly) {
    form.Drive1->setVolumeSource(volumes());
    form.Drive2->setVolumeSource(volumes());
    ASSERT_TRUE(waitForFolders(*form.Drive1, *form.Drive2));
    QStringList media;
    QObject::connect(form.Dir1, &FolderList::changed, [&] { media.append(form.Dir1->path()); });

    pressKey(form.Drive2, Qt::Key_End);
    EXPECT_EQ(form.Drive2->drive(), path("usb"));
    EXPECT_EQ(form.Dir2->path(), path("usb"));
    EXPECT_EQ(form.File2->path(), path("usb"));
    EXPECT_EQ(form.File2->fileNames(), QStringList{"photo.jpg"});
    EXPECT_EQ(form.Drive1->drive(), path("home"));
    EXPECT_EQ(form.Dir1->path(), path("home/work"));
    EXPECT_EQ(form.File1->path(), path("home/work"));
    EXPECT_EQ(form.File1->fileNames(), QStringList{"here.wav"});
    EXPECT_TRUE(media.isEmpty());

    // Back on its own volume, the pane stands on the current working folder again.
    pressKey(form.Drive2, Qt::Key_Home);
    EXPECT_EQ(form.Dir2->path(), path("home/work"));
    EXPECT_EQ(form.File2->fileNames(), QStringList{"here.jpg"});
    EXPECT_TRUE(media.isEmpty());
}

}  // namespace
}  // namespace velmira::test
