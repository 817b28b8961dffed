// The two browsers of the window, from start-up through the user's edits, picks and folder
// changes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>

#include "app/Form1.h"
#include "controls/DriveList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

// These are the first entries of the two filter boxes. Neither names *.ico, so the start folder's
// icon.ico must stay out of both panes at start-up.
const QString kMediaFilter = QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid");
const QString kPictureFilter = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.gif");

// The patterns the file list was refilled with, in order, one for each run of equal ones; the
// first is the pattern in force when the log began.
class RefillLog {
public:
    // The first pattern is read from the parameter, because patterns is declared before files_ and
    // is therefore initialised first.
    explicit RefillLog(FileList& files) : patterns{files.pattern()}, files_(files) {
        QObject::connect(files.model(), &QAbstractItemModel::modelReset, &files, [this] {
            // One edit can refill the list more than once with the same pattern, so repeats in a
            // row are dropped. The empty check must come first, as last() needs an entry.
            if (patterns.isEmpty() || patterns.last() != files_.pattern()) {
                patterns.append(files_.pattern());
            }
        });
    }
    QStringList patterns;

private:
    FileList& files_;
};

// Goes through the popup as a user would: the entry is highlighted in the popup's view and Enter
// is sent to that view, not to the box.
void pickEntry(FilterBox& box, int index) {
    box.showPopup();
    QAbstractItemView* view = box.view();
    view->setCurrentIndex(box.model()->index(index, 0));
    pressKey(view, Qt::Key_Return);
}

void openEntry(FolderList& folders, const QString& path) {
    for (int row = 0; row < folders.count(); ++row) {
        // Rows are compared by the last part of the path in its displayed form, so a name that is
        // not UTF-8 is found too. Trimming drops any padding around the row's text. The first
        // match from the top is opened.
        if (folders.entryText(row).trimmed() == displayFileName(path.section(QLatin1Char('/'), -1))) {
            folders.setCurrentRow(row);
            pressKey(&folders, Qt::Key_Return);
            return;
        }
    }
    ADD_FAILURE() << "no entry for " << path.toStdString();
}

// The start folder's files, written before the window is made.
struct StartFolder {
    // The mix covers the filters' edge cases: an upper-case extension, a name without a dot, an
    // icon, and a folder whose name is not valid UTF-8. The folder sub holds one file for each
    // pane and one for neither.
    explicit StartFolder(const TempFolder& folder) {
        for (const char* name : {"kiken.wav", "movie.AVI", "song.mid", "photo.jpg", "logo.gif", "icon.ico",
                                 "notes.txt", "README"}) {
            writeFile(folder.file(name));
        }
        makeFolder(folder.file("sub"));
        writeFile(folder.file("sub/inner.wav"));
        writeFile(folder.file("sub/inner.bmp"));
        writeFile(folder.file("sub/plain"));
        makeFolder(folder.file("d\xFF"));
    }
};

// The declaration order is the set-up order: the form comes last because both panes open on the
// working folder, which must already be the filled temp folder.
class BrowserPanes : public ::testing::Test {
protected:
    TempFolder folder;
    StartFolder files{folder};
    CurrentFolder here{folder.path()};
    Form1 form{AudioOutput::Silent};
};

TEST_F(BrowserPanes, StartUpLeavesBothPanesOnTheCurrentFolderWithTheirFilters) {
    for (auto [box, filter] :
         {std::pair{form.Combo1, kMediaFilter}, std::pair{form.Combo2, kPictureFilter}}) {
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), filter);
        EXPECT_EQ(box->itemText(1), QStringLiteral("*.*"));
        EXPECT_EQ(box->text(), filter);
    }
    EXPECT_EQ(form.Dir1->path(), folder.qpath());
    EXPECT_EQ(form.Dir2->path(), folder.qpath());
    EXPECT_EQ(form.File1->path(), folder.qpath());
    EXPECT_EQ(form.File1->fileNames(), (QStringList{"kiken.wav", "movie.AVI", "song.mid"}));
    // The stored pattern that names icon files is gone before the window shows.
    EXPECT_EQ(form.File2->pattern(), kPictureFilter);
    EXPECT_EQ(form.File2->fileNames(), (QStringList{"logo.gif", "photo.jpg"}));
}

TEST_F(BrowserPanes, EveryKeystrokeRefiltersWithTheTextTypedSoFar) {
    for (const char* name : {"a.m", "b.mi", "c.mid", "d."}) {
        writeFile(folder.file(name));
    }
    QLineEdit* edit = form.Combo1->lineEdit();
    // With the old text selected, the first typed character replaces it instead of being added to
    // the media filter.
    edit->selectAll();
    RefillLog log(*form.File1);
    QStringList seen;
    QObject::connect(form.Combo1, &FilterBox::changed, [&] { seen.append(form.File1->pattern()); });

    const QList<std::pair<QString, QStringList>> steps{
        {"*",
         {"a.m", "b.mi", "c.mid", "d.", "icon.ico", "kiken.wav", "logo.gif", "movie.AVI", "notes.txt",
          "photo.jpg", "README", "song.mid"}},
        {"*.", {"d."}},
        {"*.m", {"a.m"}},
        {"*.mi", {"b.mi"}},
        {"*.mid", {"c.mid", "song.mid"}},
    };
    for (const auto& [text, expected] : steps) {
        // Each step's text is one character longer than the one before, so its last character is
        // the key to press. The step *.m, for instance, types only m.
        typeText(edit, text.right(1));
        EXPECT_EQ(form.Combo1->text(), text);
        EXPECT_EQ(form.File1->pattern(), text);
        EXPECT_EQ(form.File1->fileNames(), expected) << "after typing " << text.toStdString();
    }
    // The filter in force at the start and one pattern per key: no keystroke was skipped or merged
    // with the next.
    EXPECT_EQ(log.patterns, (QStringList{kMediaFilter, "*", "*.", "*.m", "*.mi", "*.mid"}));
    // Enter does not add the typed text to the list.
    pressKey(edit, Qt::Key_Return);
    EXPECT_EQ(form.Combo1->count(), 2);
    // Five notifications; the folder list's path is written again each time, to the same folder.
    EXPECT_EQ(seen.size(), 5);
    EXPECT_EQ(form.File1->path(), folder.qpath());
}

TEST_F(BrowserPanes, DeletingTheLastCharacterOfAllFilesRefiltersWithTheTwoLeft) {
    writeFile(folder.file("trail."));
    form.Combo1->setText(QStringLiteral("*.*"));
    // Eight start files and trail. make nine, so *.* also takes README, which has no dot.
    ASSERT_EQ(form.File1->fileNames().size(), 9);
    QLineEdit* edit = form.Combo1->lineEdit();
    // The cursor has to stand at the end for Backspace to remove the second star and leave *. in
    // the box. That pattern matches only names ending in a dot, so README drops out.
    edit->end(false);
    pressKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(form.Combo1->text(), QStringLiteral("*."));
    EXPECT_EQ(form.File1->pattern(), QStringLiteral("*."));
    EXPECT_EQ(form.File1->fileNames(), QStringList{"trail."});
}

TEST_F(BrowserPanes, PickingAllFilesFromTheListWaitsForTheNextFolderChange) {
    RefillLog log(*form.File1);
    pickEntry(*form.Combo1, 1);
    EXPECT_EQ(form.Combo1->text(), QStringLiteral("*.*"));
    EXPECT_EQ(form.File1->pattern(), kMediaFilter);
    EXPECT_EQ(form.File1->fileNames(), (QStringList{"kiken.wav", "movie.AVI", "song.mid"}));
    // The log still holds only its starting entry, so the pick changed the box's text without
    // applying it to the file list.
    EXPECT_EQ(log.patterns, QStringList{kMediaFilter});

    // Opening a folder is what applies the box's current text, which is why plain, a name without
    // an extension, is listed now.
    openEntry(*form.Dir1, folder.qpath() + QStringLiteral("/sub"));
    EXPECT_EQ(form.Dir1->path(), folder.qpath() + QStringLiteral("/sub"));
    EXPECT_EQ(form.File1->pattern(), QStringLiteral("*.*"));
    EXPECT_EQ(form.File1->fileNames(), (QStringList{"inner.bmp", "inner.wav", "plain"}));
}

TEST_F(BrowserPanes, PickingAllFilesThenEditingAppliesTheEditedText) {
    pickEntry(*form.Combo2, 1);
    EXPECT_EQ(form.File2->pattern(), kPictureFilter);
    // The key is added to the picked text and gives *.*t, and the edit applies the whole of it at
    // once. Of the start files only notes.txt has a dot and ends in t.
    typeText(form.Combo2->lineEdit(), QStringLiteral("t"));
    EXPECT_EQ(form.File2->pattern(), QStringLiteral("*.*t"));
    EXPECT_EQ(form.File2->fileNames(), QStringList{"notes.txt"});
}

TEST(FilterBox, TextSetByTheProgramRaisesTheChangeAtOnceAndOnlyWhenItDiffers) {
    FilterBox box(nullptr);
    box.appendEntry(QStringLiteral("*.wav"));
    box.appendEntry(QStringLiteral("*.*"));
    QStringList seen;
    QObject::connect(&box, &FilterBox::changed, [&] { seen.append(box.text()); });
    // The second call sets the text already there and must stay silent, so one notification is
    // expected from two calls. Neither call adds an entry to the list.
    box.setText(QStringLiteral("*.wav"));
    box.setText(QStringLiteral("*.wav"));
    EXPECT_EQ(seen, QStringList{"*.wav"});
    EXPECT_EQ(box.count(), 2);
}

TEST_F(BrowserPanes, TheTwoPanesNeverMoveEachOther) {
    const QString sub = folder.qpath() + QStringLiteral("/sub");
    // The filter is edited in the first pane and the folder is changed in the second, so each kind
    // of change is checked for leaking into the other pane.
    typeText(form.Combo1->lineEdit(), QStringLiteral(";*.txt"));
    EXPECT_EQ(form.File1->fileNames(), (QStringList{"kiken.wav", "movie.AVI", "notes.txt", "song.mid"}));
    EXPECT_EQ(form.Combo2->text(), kPictureFilter);
    EXPECT_EQ(form.File2->fileNames(), (QStringList{"logo.gif", "photo.jpg"}));

    openEntry(*form.Dir2, sub);
    EXPECT_EQ(form.Dir2->path(), sub);
    EXPECT_EQ(form.File2->path(), sub);
    EXPECT_EQ(form.File2->fileNames(), QStringList{"inner.bmp"});
    EXPECT_EQ(form.Dir1->path(), folder.qpath());
    EXPECT_EQ(form.File1->path(), folder.qpath());
    EXPECT_EQ(form.File1->fileNames(), (QStringList{"kiken.wav", "movie.AVI", "notes.txt", "song.mid"}));
}

TEST_F(BrowserPanes, FolderListShowsAncestorsThenSubfoldersAndOpensOnlyOnDoubleClickOrEnter) {
    for (const char* name : {"Zeta", "alpha", "Beta", ".hidden"}) {
        makeFolder(folder.file(std::string("sub/") + name));
    }
    // The first link leads to a real folder and is listed. The other two, one pointing at itself
    // and one at nothing, lead to no folder and must be missing, as must .hidden.
    ASSERT_EQ(symlink("alpha", folder.file("sub/link").c_str()), 0);
    ASSERT_EQ(symlink("loop", folder.file("sub/loop").c_str()), 0);
    ASSERT_EQ(symlink("gone", folder.file("sub/dangling").c_str()), 0);
    const QString sub = folder.qpath() + QStringLiteral("/sub");
    openEntry(*form.Dir1, sub);
    ASSERT_EQ(form.Dir1->path(), sub);

    // The rows start with the root and one row for each part of the path, sub included; its
    // subfolders follow, sorted without regard to case.
    QStringList expected{"/"};
    for (const QString& part : sub.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        expected.append(part);
    }
    expected << "alpha"
             << "Beta"
             << "link"
             << "Zeta";
    QStringList shown;
    for (int row = 0; row < form.Dir1->count(); ++row) {
        shown.append(form.Dir1->entryText(row).trimmed());
    }
    EXPECT_EQ(shown, expected);

    // A single click highlights; a double-click opens, following the link.
    form.Dir1->show();
    int link = -1;
    for (int row = 0; row < form.Dir1->count(); ++row) {
        if (form.Dir1->entryText(row).endsWith(QStringLiteral("link"))) {
            link = row;
        }
    }
    ASSERT_GE(link, 0);
    const QModelIndex linkIndex = form.Dir1->model()->index(link, 0);
    // The click position comes from the row's rectangle, so the list has to be shown and the row
    // scrolled into view first; otherwise the point could fall outside the viewport.
    form.Dir1->scrollTo(linkIndex);
    const QPoint spot = form.Dir1->visualRect(linkIndex).center();
    QWidget* viewport = form.Dir1->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, spot, viewport->mapToGlobal(spot), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &click);
    }
    EXPECT_EQ(form.Dir1->currentRow(), link);
    EXPECT_EQ(form.Dir1->path(), sub);
    QMouseEvent twice(QEvent::MouseButtonDblClick, spot, viewport->mapToGlobal(spot), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    // The path keeps the link's name and is not replaced by that of alpha, the folder it points
    // to.
    EXPECT_EQ(form.Dir1->path(), sub + QStringLiteral("/link"));
    EXPECT_EQ(form.File1->path(), sub + QStringLiteral("/link"));
}

// The byte E9 is not valid UTF-8 here and is displayed as U+FFFD. The second file really has
// U+FFFD in its name, so both rows look the same and only the stored names tell them apart.
TEST_F(BrowserPanes, NameThatIsNotUtf8IsListedAndLeadsBackToTheVeryFile) {
    const std::string folderBytes = folder.file("d\xFF");
    const std::string fileBytes = folderBytes + "/caf\xE9.wav";
    writeFile(fileBytes, "the right file");
    writeFile(folderBytes + "/caf\xEF\xBF\xBD.wav", "a look-alike named with U+FFFD itself");

    openEntry(*form.Dir1, qtext(folderBytes));
    ASSERT_EQ(form.File1->path(), qtext(folderBytes));
    ASSERT_EQ(form.File1->count(), 2);
    int row = -1;
    for (int i = 0; i < form.File1->count(); ++i) {
        // Compares the stored name, which keeps the original byte; the displayed text would match
        // both rows.
        if (form.File1->fileName(i) == qtext("caf\xE9.wav")) {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    EXPECT_EQ(form.File1->model()->index(row, 0).data().toString(), QString::fromUtf8("caf\xEF\xBF\xBD.wav"));
    form.File1->setSelectedIndex(row);
    // Encoding must give back the exact bytes on disk. If E9 came out as the three bytes of
    // U+FFFD, the look-alike would be opened instead.
    const QByteArray fullName = encodeFileName(joinPath(form.File1->path(), form.File1->selectedFileName()));
    EXPECT_EQ(fullName.toStdString(), fileBytes);
    char content[64] = {};
    const int descriptor = ::open(fullName.constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // Reading one byte less than the zero-filled buffer holds keeps a terminator in place for the
    // string comparison.
    EXPECT_GT(::read(descriptor, content, sizeof content - 1), 0);
    ::close(descriptor);
    EXPECT_STREQ(content, "the right file");
}

}  // namespace
}  // namespace velmira::test
