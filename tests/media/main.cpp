// The test program of this folder runs with a QApplication on the offscreen platform.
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
