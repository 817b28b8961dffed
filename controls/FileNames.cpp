/*
 * Carries file names between the system's bytes and the program's text without loss, reads folders
 * in that form and matches names against wildcards. A byte outside valid UTF-8 becomes a lone low
 * surrogate in decodeFileName, turns back into its byte in encodeFileName and is replaced in
 * displayFileName. readFolder encodes the folder's name for the system and decodes each entry it
 * keeps. WildcardPattern splits and folds its text once when it is built, so that each check only
 * has to compare.
 */
#include "controls/FileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "controls/Messages.h"

namespace velmira {

namespace {

// Byte 0x80 becomes U+DC80 and 0xFF becomes U+DCFF. Lower bytes are ASCII and need no such form.
constexpr char16_t kEscapeBase = 0xDC80;

// Length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one.
int validSequenceLength(const unsigned char* bytes, int size, int i) {
    const unsigned char lead = bytes[i];
    int length = 0;
    char32_t minimum = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // minimum is the smallest code that needs this many bytes, and code starts with the bits
        // the lead byte carries.
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is not valid; this also keeps the loop below
    // inside the bytes.
    if (i + length > size) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) {
            return 0;
        }
        // Each following byte adds six bits: C3 A9 starts with 0x03 and becomes 0xE9.
        code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // Too long a form is refused, such as C0 AF for "/", since it would be encoded back in fewer
    // bytes. Surrogates are refused because ED B2 80 would decode to U+DC80 and be taken for a
    // kept byte 0x80.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

QString decodeFileName(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int size = int(bytes.size());
    QString name;
    name.reserve(size);
    int i = 0;
    while (i < size) {
        const int length = validSequenceLength(data, size, i);
        if (length == 0) {
            // The byte 0xE9 becomes 0xDC80 + 0x69 = U+DCE9. Only this one byte is taken, and the
            // next is tested afresh.
            name.append(QChar(char16_t(kEscapeBase + (data[i] - 0x80))));
            ++i;
            continue;
        }
        int end = i + length;
        // Take the longest run of valid sequences at once.
        while (end < size) {
            const int next = validSequenceLength(data, size, end);
            if (next == 0) {
                break;
            }
            end += next;
        }
        name.append(QString::fromUtf8(bytes.constData() + i, end - i));
        i = end;
    }
    return name;
}

QByteArray encodeFileName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    // The loop goes one step past the last unit, so that the stretch after the last kept byte is
    // written too.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool end = i == name.size();
        const char16_t unit = end ? 0 : name.at(i).unicode();
        // A low surrogate behind a high one is half of a real character: U+1F480 is D83D DC80, and
        // its second unit must not be taken for a kept byte.
        const bool kept =
            !end && unit >= kEscapeBase && unit <= 0xDCFF && !(i > 0 && name.at(i - 1).isHighSurrogate());
        if (end || kept) {
            // For "a", U+DCE9, "b" this writes "a", then the byte 0xE9, and at the end "b".
            bytes.append(name.mid(start, i - start).toUtf8());
            if (kept) {
                bytes.append(char(0x80 + (unit - kEscapeBase)));
            }
            start = i + 1;
        }
    }
    return bytes;
}

QString displayFileName(const QString& name) {
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown.at(i).unicode();
        if (unit >= kEscapeBase && unit <= 0xDCFF && !(i > 0 && shown.at(i - 1).isHighSurrogate())) {
            // One unit replaces one unit, so the length stays. The original byte is lost, so the
            // result is for showing and not for opening files.
            shown[i] = QChar(0xFFFD);
        }
    }
    return shown;
}

QString joinPath(const QString& folder, const QString& name) {
    QString base = folder;
    // Without this the root folder would give "//usr" for "usr".
    if (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QLatin1Char('/') + name;
}

namespace {

// Units that one character takes at index: two for a surrogate pair, else one.
qsizetype characterLength(QStringView text, qsizetype index) {
    return index + 1 < text.size() && text[index].isHighSurrogate() && text[index + 1].isLowSurrogate() ? 2
                                                                                                        : 1;
}

// Matching that goes back to the last "*" on a mismatch and lets it take one character more.
bool matchesWildcard(QStringView pattern, QStringView name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype afterStar = -1;
    qsizetype starTakenTo = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const QChar wanted = pattern[p];
            if (wanted == QLatin1Char('*')) {
                // The star takes nothing at first. Both positions are noted so that a later
                // mismatch can return here; a further star replaces them, as the earlier ones need
                // no second try.
                afterStar = ++p;
                starTakenTo = n;
                continue;
            }
            if (wanted == QLatin1Char('?')) {
                // A surrogate pair counts as one character, so "?" steps over both units.
                n += characterLength(name, n);
                ++p;
                continue;
            }
            if (wanted == name[n]) {
                ++p;
                ++n;
                continue;
            }
        }
        if (afterStar < 0) {
            return false;
        }
        // With "*ab" and "aab" the "b" first meets the second "a"; the star then takes one "a",
        // matching starts again at index 1, and "ab" fits.
        starTakenTo += characterLength(name, starTakenTo);
        n = starTakenTo;
        p = afterStar;
    }
    // Stars left over match nothing at all, so "a*" takes the name "a".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == pattern.size();
}

// Plain comparisons of UTF-16 units, the tail from its end: names of one folder mostly differ
// in their last character, so most checks end at the first unit.
bool startsWithUnits(QStringView text, QStringView head) {
    if (text.size() < head.size()) {
        return false;
    }
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (text[i] != head[i]) {
            return false;
        }
    }
    return true;
}

bool endsWithUnits(QStringView text, QStringView tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    const qsizetype offset = text.size() - tail.size();
    for (qsizetype i = tail.size() - 1; i >= 0; --i) {
        if (text[offset + i] != tail[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

WildcardPattern::WildcardPattern(const QString& text) {
    // Empty parts are dropped: "*.cpp;;" has one part, ";" has none and so matches every name.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("*.*")) {
            everything_ = true;
        }
        const QString folded = part.toCaseFolded();
        const auto isWildcard = [](QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('?'); };
        qsizetype first = 0;
        while (first < folded.size() && !isWildcard(folded[first])) {
            ++first;
        }
        qsizetype last = folded.size();
        while (last > first && !isWildcard(folded[last - 1])) {
            --last;
        }
        // "ab*c?d" has the head "ab" and the tail "d". Without a wildcard the head is the whole
        // part, and the tail stays empty.
        parts_.push_back({folded, folded.left(first), first == folded.size() ? QString() : folded.mid(last)});
    }
    everything_ = everything_ || parts_.empty();
}

bool WildcardPattern::matchesFolded(QStringView folded) const {
    if (everything_) {
        return true;
    }
    for (const Part& part : parts_) {
        // Head and tail are only a quick refusal and may overlap in a short name: "aba" passes
        // both for "ab*ba", and the full match then turns it down.
        if (startsWithUnits(folded, part.head) && endsWithUnits(folded, part.tail) &&
            matchesWildcard(part.text, folded)) {
            return true;
        }
    }
    return false;
}

QString currentWorkingFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer is too small, and it is doubled for another try. With any other
        // failure the root stands in for the folder.
        if (errno != ERANGE) {
            return QStringLiteral("/");
        }
        buffer.resize(buffer.size() * 2);
    }
    return decodeFileName(QByteArray(buffer.data()));
}

FolderReading readFolder(const QString& folder, EntryKind kind) {
    FolderReading reading;
    DIR* dir = opendir(encodeFileName(folder).constData());
    if (!dir) {
        reading.error = errno;
        return reading;
    }
    const unsigned char wanted = kind == EntryKind::File ? DT_REG : DT_DIR;
    const int descriptor = dirfd(dir);
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared again after each entry looked at, because fstatat may have set it.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        unsigned char type = entry->d_type;
        // Some file systems do not give the type with the entry, so unknown ones are looked up
        // like links.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // stat follows the link; a dangling link or a loop fails here and is left out.
            struct stat info {};
            // Set back first, so that an entry whose lookup fails counts as neither file nor
            // folder.
            type = DT_UNKNOWN;
            if (fstatat(descriptor, entry->d_name, &info, 0) == 0) {
                type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
            }
        }
        if (type == wanted) {
            // fromRawData copies nothing and the entry lasts only until the next readdir, so the
            // name is decoded at once.
            reading.names.append(decodeFileName(
                QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)))));
        }
        errno = 0;
    }
    // A folder that goes away while it is read (a volume pulled out) ends readdir with an error.
    if (errno != 0) {
        reading.error = errno;
        // Half a listing is not handed out as if it were the folder; errno is saved above, before
        // closedir can change it.
        reading.names.clear();
    }
    closedir(dir);
    return reading;
}

QString failureReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return messages::accessDenied();
        case ENOENT:
            return messages::folderMissing();
        case ENOTDIR:
            return messages::notAFolder();
        case ELOOP:
            return messages::linkLoop();
        case ENAMETOOLONG:
            return messages::nameTooLong();
        case ENOMEDIUM:
            return messages::noMedium();
        case ENOTCONN:
        case ESTALE:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ETIMEDOUT:
            return messages::volumeUnreachable();
        case EIO:
            return messages::inputOutputError();
        default:
            // Codes without a message of their own are given with their number and the system's
            // text.
            return messages::otherFailure(error, QString::fromLocal8Bit(std::strerror(error)));
    }
}

}  // namespace velmira
