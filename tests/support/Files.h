#pragma once

// Whole files and the current folder for tests, benchmarks and the seed writer. Paths are
// the bytes the file system sees, so names that are not UTF-8 pass through unchanged.

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace velmira::test {

// Makes the file hold exactly these bytes; false when it could not be written whole.
inline bool writeFile(const std::string& path, std::string_view bytes = {}) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    return !file.fail();
}

inline bool writeFile(const std::string& path, const char* text) {
    return writeFile(path, std::string_view(text));
}

inline bool writeFile(const std::string& path, const QByteArray& bytes) {
    return writeFile(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// The whole file, or nothing when it cannot be read.
inline std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline QByteArray readAll(const std::string& path) {
    const std::string bytes = readText(path);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Makes the folder the current one for as long as it lives, as the program runs in the
// folder it was started in, and then goes back. A folder that cannot be entered throws.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    explicit CurrentFolder(const QString& folder)
        : CurrentFolder(std::filesystem::path(folder.toStdString())) {}
    ~CurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace velmira::test
