// Writes the sample folder: make-samples DIR
#include <QGuiApplication>
#include <cstdio>

#include "tools/samples/Samples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // An empty string means that all samples were written; otherwise it holds the first failure,
    // which is printed before the program exits with 1.
    const std::string failure = velmira::samples::writeSampleFolder(argv[1]);
    if (!failure.empty()) {
        std::fprintf(stderr, "make-samples: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
