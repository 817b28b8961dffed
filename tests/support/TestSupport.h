#pragma once

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

#include "base/Surface.h"
#include "tests/support/Files.h"

namespace velmira::test {

// A fresh folder of its own for one test, removed when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    QString qpath() const { return QString::fromStdString(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes a fresh temp folder the current folder for as long as it lives, as the program
// runs in the folder it was started in; the previous current folder comes back after.
class InTempFolder {
public:
    InTempFolder() : here_(folder_.path()) {}
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    CurrentFolder here_;
};

// Empty when the surfaces are equal; otherwise where they first differ and how.
std::string firstDifference(const Surface& actual, const Surface& expected);

// A 64-bit FNV-1a checksum of the pixels, row by row, for golden frame checks.
std::uint64_t checksum(const Surface& surface);

}  // namespace velmira::test

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join(QStringLiteral(" | ")).toStdString() << '}';
}
