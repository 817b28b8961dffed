// The main of the test programs that need Qt: a QApplication on the offscreen platform, with
// the window's allocation limit for pictures.
#include <QApplication>
#include <QImageReader>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QImageReader::setAllocationLimit(1024);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
