// The media pane inside the real window: the double-click, the position bar, and the
// device type that the panel toggle's "kiken.wav" meets later.

#include <gtest/gtest.h>

#include <QDir>
#include <QToolButton>

#include "app/Form1.h"
#include "base/Messages.h"
#include "controls/CommandButton.h"
#include "controls/FileList.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

TEST(Window, TheDeviceTypeOfADoubleClickStaysForTheTogglesSound) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("kiken.wav"), 0.3), "");
    ASSERT_EQ(samples::writeMidi(folder.file("MID")), "");
    const CurrentFolder here(folder.path());
    Form1 form(AudioOutput::Silent);
    form.show();
    PlayerControl& player = *form.MMControl1;

    form.Command1_Click(2);  // the panel opens and "kiken.wav" plays, its device from its contents
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.atEnd(); }, kWaitMs))
        << player.statusText().toStdString();
    EXPECT_TRUE(player.deviceType().isEmpty());

    form.File1->setPattern(QStringLiteral("*"));
    form.File1->setPath(folder.qpath());
    for (int i = 0; i < form.File1->count(); ++i) {
        if (form.File1->fileName(i) == QStringLiteral("MID")) {
            form.File1->setSelectedIndex(i);
        }
    }
    emit form.File1->entryActivated();  // the double-click
    EXPECT_EQ(player.deviceType(), QStringLiteral("Standard MIDI file"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.atEnd(); }, kWaitMs))
        << player.statusText().toStdString();
    // The next report after the end puts the thumb at the far end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.HScroll2->value() == form.HScroll2->maximum(); }, kWaitMs));
    EXPECT_EQ(form.HScroll2->maximum(), player.dispatchProperty(DispatchId::Length).value<std::int32_t>());

    form.Command1_Click(2);  // closes
    EXPECT_FALSE(player.deviceOpen());
    form.Command1_Click(2);  // opens again: the MIDI device is asked to open the wave file
    EXPECT_FALSE(player.deviceOpen());
    EXPECT_EQ(player.statusText(),
              messages::deviceMismatch(QStringLiteral("kiken.wav"), QStringLiteral("Standard MIDI file")));
}

QToolButton* playerButton(PlayerControl& player, const QString& name) {
    for (QToolButton* button : player.findChildren<QToolButton*>()) {
        if (button->accessibleName() == name) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << name.toStdString();
    return nullptr;
}

// The player's "back to start" raises event 13 and its stop event 16; the window's handlers
// replay the selected file and close the player.
TEST(Window, Event13ReplaysTheSelectedFileAndEvent16ClosesThePlayer) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("a.wav"), 0.5), "");
    const CurrentFolder here(folder.path());
    Form1 form(AudioOutput::Silent);
    form.show();
    PlayerControl& player = *form.MMControl1;
    form.Command1->click();
    ASSERT_EQ(form.File1->fileNames(), QStringList{QStringLiteral("a.wav")});
    form.File1->setSelectedIndex(0);
    QStringList written;
    QObject::connect(&player, &PlayerControl::propertyWritten, &form,
                     [&written](DispatchId id, const QVariant& value) {
                         written.append(QStringLiteral("%1 = %2").arg(int(id)).arg(value.toString()));
                     });

    QToolButton* back = playerButton(player, QStringLiteral("最初に戻る"));
    ASSERT_NE(back, nullptr);
    back->click();
    const QStringList replay{
        QStringLiteral("23 = Close"),
        QStringLiteral("22 = ") + folder.qpath() + QStringLiteral("/a.wav"),
        QStringLiteral("49 = %1").arg(form.Picture1->handle()),
        QStringLiteral("23 = open"),
        QStringLiteral("23 = play"),
    };
    EXPECT_EQ(written, replay);
    EXPECT_TRUE(player.deviceOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.atEnd(); }, kWaitMs))
        << player.statusText().toStdString();

    written.clear();
    QToolButton* stop = playerButton(player, QStringLiteral("停止"));
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_EQ(written, QStringList{QStringLiteral("23 = close")});
    EXPECT_FALSE(player.deviceOpen());
    EXPECT_EQ(player.engineState(), EngineState::Closed);
}

}  // namespace
}  // namespace velmira::test
