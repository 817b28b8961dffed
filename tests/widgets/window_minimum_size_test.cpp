#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/Form1.h"
#include "controls/CommandButton.h"
#include "media/PlayerControl.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

// The button ends at 49 × 529 and the player control at 322 × 529: shrinking the window
// further must leave both whole, however far the user drags.
TEST(WindowMinimumSize, KeepsTheButtonAndThePlayerControlInReach) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(379, 725));
    const QSize attempts[] = {{100, 100}, {0, 0}, {321, 900}, {900, 528}};
    for (const QSize& attempt : attempts) {
        window.resize(attempt);
        QApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "resized to " << attempt.width() << " x " << attempt.height());
        EXPECT_GE(window.width(), 322);
        EXPECT_GE(window.height(), 529);
        EXPECT_TRUE(window.rect().contains(window.Command1->geometry()));
        EXPECT_TRUE(window.rect().contains(window.MMControl1->geometry()));
    }
    window.resize(10, 10);
    EXPECT_EQ(window.size(), QSize(322, 529));
}

}  // namespace
}  // namespace velmira
