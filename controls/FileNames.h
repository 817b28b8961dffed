#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmira {

// File names are bytes. A name is carried through the program as text in which every byte
// that is not part of valid UTF-8 is kept as the lone surrogate U+DC80 + byte, so that
// encodeFileName gives back the very bytes that decodeFileName was given.
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// The text to show for a name: kept bytes appear as the replacement character U+FFFD.
QString displayFileName(const QString& name);

// The program's current working folder, with its bytes kept as decodeFileName does.
QString currentWorkingFolder();

enum class EntryKind { File, Folder };

struct FolderReading {
    QStringList names;  // as decodeFileName gives them, in the order the folder gives them
    int error = 0;      // errno of the failure; 0 when the folder was read
};

// The files, or the folders, in a folder whose names do not start with ".". Symbolic links
// are followed; a link that leads nowhere (dangling, or a loop) is left out.
FolderReading readFolder(const QString& folder, EntryKind kind);

// Why a folder could not be read, for the user, from the errno of the failure.
QString failureReason(int error);

// A pattern of ";"-separated wildcards: "*" stands for any run of characters, "?" for one
// character, letters compare without regard to case, and a name matches when any one part
// does. A text with no parts matches every name, and so does "*.*": that entry stands for all
// files, names without a dot among them.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& text);

    bool matches(const QString& name) const { return matchesFolded(name.toCaseFolded()); }
    // For a name already passed through QString::toCaseFolded.
    bool matchesFolded(QStringView folded) const;

private:
    struct Part {
        QString text;
        // The plain characters before the first wildcard and after the last one: a name that
        // does not start and end with them cannot match, which most names show at once.
        QString head;
        QString tail;
    };
    std::vector<Part> parts_;
    bool everything_ = false;
};

// Joins a folder and a name with "/": one trailing "/" of the folder is dropped first.
QString joinPath(const QString& folder, const QString& name);

}  // namespace velmira
