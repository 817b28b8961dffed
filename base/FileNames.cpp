/*
 * Turns the byte strings Linux uses for file names into QString and back without losing bytes that
 * are not valid UTF-8. Decoding hides each such byte in a lone low surrogate, and encoding
 * recognises that unit and restores the byte. The display functions replace those units for the
 * screen, so their results no longer name the file and must not be encoded again.
 */
#include "base/FileNames.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace velmira {

namespace {

// An undecodable byte is at least 0x80 and maps to U+DC80 through U+DCFF: 0xE9 becomes 0xDC80 +
// 0x69 = U+DCE9.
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
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > size) {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // Overlong forms such as C0 AF (code 0x2F, below 0x80) would encode back to other bytes, and
    // encoded surrogates could pass for escapes. Refusing both makes the decoder escape them byte
    // by byte, which keeps the round trip exact.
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
    // The extra pass at i == size flushes the text after the last escape.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool end = i == name.size();
        const char16_t unit = end ? 0 : name.at(i).unicode();
        // A low surrogate after a high one belongs to a real character: U+1F4C1 is D83D DCC1, and
        // its second half lies in the escape range.
        const bool kept =
            !end && unit >= kEscapeBase && unit <= 0xDCFF && !(i > 0 && name.at(i - 1).isHighSurrogate());
        if (end || kept) {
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
            shown[i] = QChar(0xFFFD);
        }
    }
    return shown;
}

QString shownPath(const QString& path) {
    constexpr qsizetype kLongest = 120;
    constexpr qsizetype kStart = 40;
    QString shown = displayFileName(path);
    if (shown.size() <= kLongest) {
        return shown;
    }
    // Cut between characters, never inside a surrogate pair.
    qsizetype start = kStart;
    if (shown.at(start - 1).isHighSurrogate()) {
        --start;
    }
    // The tail gets 120 - 40 - 1 = 79 units, leaving one for the ellipsis. With 200 units, end is
    // 121.
    qsizetype end = shown.size() - (kLongest - kStart - 1);
    if (shown.at(end).isLowSurrogate()) {
        ++end;
    }
    return shown.left(start) + QChar(0x2026) + shown.mid(end);
}

QString joinPath(const QString& folder, const QString& name) {
    QString base = folder;
    // For the root, "/" shrinks to nothing and the result is "/name", not "//name".
    if (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QLatin1Char('/') + name;
}

QString currentWorkingFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer is too small, so it doubles and retries; another error, such as
        // a deleted working folder, falls back to the root.
        if (errno != ERANGE) {
            return QStringLiteral("/");
        }
        buffer.resize(buffer.size() * 2);
    }
    return decodeFileName(QByteArray(buffer.data()));
}

}  // namespace velmira
