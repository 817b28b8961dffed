#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmira {

// File names are bytes. A name is carried through the program as text in which every byte
// that is not part of valid UTF-8 is kept as the lone surrogate U+DC80 + byte, so that
// encodeFileName gives back the very bytes that decodeFileName was given.
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// The text to show for a name: kept bytes appear as the replacement character U+FFFD.
QString displayFileName(const QString& name);

// A path as a message shows it: as displayFileName gives it, and a path too long to read in a
// list's notice keeps its start and its end with "…" between, so the reason after it shows too.
QString shownPath(const QString& path);

// The program's current working folder, with its bytes kept as decodeFileName does.
QString currentWorkingFolder();

// Joins a folder and a name with "/": one trailing "/" of the folder is dropped first.
QString joinPath(const QString& folder, const QString& name);

}  // namespace velmira
