// The main of the test programs that need Qt: a QApplication on the offscreen platform (or
// the one VELMIRA_TEST_PLATFORM names, for the tests that need a real display), with
// the window's allocation limit for pictures, and without the decoders' chatter about the
// damaged files the tests feed them on purpose.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/DecoderChatter.h"

int main(int argc, char** argv) {
    const velmira::test::QuietDecoderChatter quiet;
    qputenv("QT_QPA_PLATFORM",
            qEnvironmentVariable("VELMIRA_TEST_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    // A runtime folder of the program's own when the session gives none, as Qt asks for one.
    std::string runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const char* temp = std::getenv("TMPDIR");
        runtime = std::string(temp && *temp ? temp : "/tmp") + "/velmira-test-run-XXXXXX";
        if (mkdtemp(runtime.data())) {
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
        } else {
            runtime.clear();
        }
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        QImageReader::setAllocationLimit(1024);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return result;
}
