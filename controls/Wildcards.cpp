/*
 * Folds names and patterns into the same kind of byte key and tests a name's key against the parts
 * of a pattern. The constructor cleans each part and hands it to add, which files it as an exact
 * text, an ending, a beginning or a list of runs. matchesKey tries the tables first and the
 * run-by-run matching last, stopping at the first hit. The work is done on bytes, so places that
 * could cut a character in two are checked with startsCharacter.
 */
#include "controls/Wildcards.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "base/FileNames.h"

namespace velmira {

namespace {

constexpr char kStar = '*';
constexpr char kAnyOne = '?';

// U+3042 becomes C3 81 82. Lead bytes are C0 to CF and the others 80 to BF, so no byte of a long
// unit can pass for ASCII or for another unit's start. A surrogate pair is written as two units,
// six bytes.
void appendUnit(std::string& key, char16_t unit) {
    if (unit < 0x80) {
        key.push_back(char(unit));
        return;
    }
    key.push_back(char(0xC0 | (unit >> 12)));
    key.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
    key.push_back(char(0x80 | (unit & 0x3F)));
}

// The unit whose three bytes start at at; only for bytes of 0x80 and above.
char16_t unitAt(std::string_view key, size_t at) {
    return char16_t(((key[at] & 0x0F) << 12) | ((key[at + 1] & 0x3F) << 6) | (key[at + 2] & 0x3F));
}

bool isHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Where the character that starts at at ends: one unit, or two for a surrogate pair.
size_t nextCharacter(std::string_view key, size_t at) {
    if (static_cast<unsigned char>(key[at]) < 0x80) {
        return at + 1;
    }
    // The size is tested before the second unit is read; a high surrogate without its low half
    // counts as a character of its own.
    if (isHigh(unitAt(key, at)) && at + 6 <= key.size() && static_cast<unsigned char>(key[at + 3]) >= 0xC0 &&
        isLow(unitAt(key, at + 3))) {
        return at + 6;
    }
    return at + 3;
}

// Whether a character starts at at: not inside a unit's three bytes, nor at the second half
// of a surrogate pair.
bool startsCharacter(std::string_view key, size_t at) {
    // The end of the key counts as a boundary, so a text as long as the whole name passes.
    if (at == 0 || at >= key.size()) {
        return true;
    }
    const auto byte = static_cast<unsigned char>(key[at]);
    if (byte < 0x80) {
        return true;
    }
    if (byte < 0xC0) {
        return false;
    }
    if (at < 3 || static_cast<unsigned char>(key[at - 1]) < 0x80) {
        return true;
    }
    return !(isLow(unitAt(key, at)) && isHigh(unitAt(key, at - 3)));
}

// Whether the run matches at at; gives where it ends, or npos.
size_t runEndsAt(std::string_view key, size_t at, std::string_view run) {
    // "?" steps over a whole character, other bytes must be equal: "a?c" on the bytes 61 C3 81 82
    // 63 goes from 0 to 1, 4 and 5.
    for (const char wanted : run) {
        if (at >= key.size()) {
            return std::string_view::npos;
        }
        if (wanted == kAnyOne) {
            at = nextCharacter(key, at);
        } else if (key[at] == wanted) {
            ++at;
        } else {
            return std::string_view::npos;
        }
    }
    return at;
}

bool isPlain(std::string_view text) {
    return text.find(kStar) == std::string_view::npos && text.find(kAnyOne) == std::string_view::npos;
}

}  // namespace

std::string foldedKey(std::string_view nameBytes) {
    std::string key;
    appendFoldedKey(key, nameBytes);
    return key;
}

void appendFoldedKey(std::string& key, std::string_view nameBytes) {
    const size_t start = key.size();
    for (const char byte : nameBytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            // One byte outside ASCII makes the whole name go through decoding and Unicode folding.
            // Only this name's bytes are cut off again; what key held before the call stays.
            key.resize(start);
            key.append(foldedKey(QStringView(
                decodeFileName(QByteArray::fromRawData(nameBytes.data(), qsizetype(nameBytes.size()))))));
            return;
        }
        key.push_back(byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte);
    }
}

std::string foldedKey(QStringView text) {
    const QString folded = text.toString().toCaseFolded();
    std::string key;
    key.reserve(size_t(folded.size()));
    for (const QChar unit : folded) {
        appendUnit(key, unit.unicode());
    }
    return key;
}

WildcardPattern::WildcardPattern(const QString& text) {
    std::unordered_set<std::string> seen;
    // Spaces around ";" are not trimmed: "*.wav; *.mp3" has a second part that begins with a
    // space.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("*.*")) {
            everything_ = true;
            continue;
        }
        std::string compiled = foldedKey(QStringView(part));
        // Merging also keeps empty runs out of the middle of a part: "a**b" would leave one
        // between its stars, and matchesGeneral reads the first byte of each middle run.
        compiled.erase(std::unique(compiled.begin(), compiled.end(),
                                   [](char left, char right) { return left == kStar && right == kStar; }),
                       compiled.end());
        if (compiled == "*") {
            everything_ = true;
        }
        if (seen.insert(compiled).second) {
            add(std::move(compiled));
        }
    }
    // An empty text, or one of nothing but ";", leaves no parts and matches every name.
    everything_ = everything_ || seen.empty();
}

void WildcardPattern::add(std::string compiled) {
    const std::string_view text(compiled);
    if (isPlain(text)) {
        // The tables hold views, so the text must be in texts_ before its view is taken. The move
        // empties compiled, and text must not be used after it.
        exact_.insert(texts_.emplace_back(std::move(compiled)));
        return;
    }
    if (text.size() > 1 && text.front() == kStar && isPlain(text.substr(1))) {
        addTo(endings_, texts_.emplace_back(text.substr(1)));
        return;
    }
    if (text.size() > 1 && text.back() == kStar && isPlain(text.substr(0, text.size() - 1))) {
        addTo(beginnings_, texts_.emplace_back(text.substr(0, text.size() - 1)));
        return;
    }
    // "a*b?c*" splits into "a", "b?c" and an empty run, which is dropped because the end is not
    // anchored.
    General part;
    part.anchoredStart = text.front() != kStar;
    part.anchoredEnd = text.back() != kStar;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(kStar, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        part.runs.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A leading or trailing "*" leaves an empty run at that end; it asks for nothing.
    if (!part.anchoredStart) {
        part.runs.erase(part.runs.begin());
    }
    if (!part.anchoredEnd) {
        part.runs.pop_back();
    }
    general_.push_back(std::move(part));
}

namespace {

std::uint64_t packedText(std::string_view text) {
    std::uint64_t value = 0;
    // Takes at most eight bytes; unused ones stay zero. The number depends on the machine's byte
    // order, which does no harm as it is only compared with numbers made here.
    std::memcpy(&value, text.data(), text.size());
    return value;
}

constexpr size_t kPackedBytes = sizeof(std::uint64_t);

}  // namespace

void WildcardPattern::addTo(std::vector<Group>& groups, std::string_view text) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& candidate) { return candidate.length == text.size(); });
    if (group == groups.end()) {
        groups.push_back({text.size(), {}, {}});
        group = groups.end() - 1;
    }
    if (text.size() > kPackedBytes) {
        group->longer.insert(text);
        return;
    }
    const std::uint64_t value = packedText(text);
    // Inserted in order, since holds may search by halves.
    group->packed.insert(std::lower_bound(group->packed.begin(), group->packed.end(), value), value);
}

bool WildcardPattern::Group::holds(std::string_view piece) const {
    if (length > kPackedBytes) {
        return longer.count(piece) != 0;
    }
    const std::uint64_t value = packedText(piece);
    // A few numbers are compared one by one; more are searched by halves.
    constexpr size_t kFew = 8;
    if (packed.size() <= kFew) {
        return std::find(packed.begin(), packed.end(), value) != packed.end();
    }
    return std::binary_search(packed.begin(), packed.end(), value);
}

// Each distinct length costs one probe: for "song.wav" and endings of length 4 the piece starts at
// 4 and is ".wav". A cut inside a character rules out the whole group.
bool WildcardPattern::anyHolds(const std::vector<Group>& groups, std::string_view key, bool atEnd) {
    for (const Group& group : groups) {
        if (key.size() < group.length) {
            continue;
        }
        const size_t at = atEnd ? key.size() - group.length : 0;
        if (atEnd && !startsCharacter(key, at)) {
            continue;
        }
        if (!atEnd && !startsCharacter(key, group.length)) {
            continue;
        }
        if (group.holds(key.substr(at, group.length))) {
            return true;
        }
    }
    return false;
}

bool WildcardPattern::matchesGeneral(const General& part, std::string_view key) {
    size_t at = 0;
    size_t first = 0;
    size_t last = part.runs.size();
    if (part.anchoredStart) {
        at = runEndsAt(key, 0, part.runs.front());
        if (at == std::string_view::npos) {
            return false;
        }
        // A single run is settled here, or it would be matched again as the last one: "a?c" on
        // "abcd" ends at 3, not 4, and fails.
        if (last == 1) {
            // No "*" at all, or only after this run.
            return !part.anchoredEnd || at == key.size();
        }
        first = 1;
    }
    if (part.anchoredEnd) {
        --last;
    }
    // The runs between two "*": each at the earliest character where it fits.
    for (size_t index = first; index < last; ++index) {
        const std::string& run = part.runs[index];
        size_t end = std::string_view::npos;
        while (at <= key.size()) {
            // A run starts with "?", an ASCII byte or a lead byte, so find can stop at a wrong
            // place only on the second half of a surrogate pair, which is then stepped over.
            if (run.front() != kAnyOne) {
                const size_t found = key.find(run.front(), at);
                if (found == std::string_view::npos) {
                    return false;
                }
                at = found;
                if (!startsCharacter(key, at)) {
                    at = nextCharacter(key, at);
                    continue;
                }
            }
            end = runEndsAt(key, at, run);
            // At the end of the key no later place is left to try, and nextCharacter must not read
            // there.
            if (end != std::string_view::npos || at >= key.size()) {
                break;
            }
            at = nextCharacter(key, at);
        }
        if (end == std::string_view::npos) {
            return false;
        }
        at = end;
    }
    if (!part.anchoredEnd) {
        return true;
    }
    // The last run must end with the name: a plain one has a length of its own; one with "?"
    // is tried at every character from here on.
    const std::string& run = part.runs.back();
    if (isPlain(run)) {
        // The last run may not reuse bytes that earlier runs took: "ab*ba" on "aba" has at = 2 and
        // needs 4 bytes, so it fails.
        if (key.size() < at + run.size()) {
            return false;
        }
        const size_t from = key.size() - run.size();
        return startsCharacter(key, from) && key.compare(from, run.size(), run) == 0;
    }
    // "?" may take one, three or six bytes, so the start can't be worked out from the run's
    // length. At the end of the key, at + 1 ends the loop.
    for (; at <= key.size(); at = at < key.size() ? nextCharacter(key, at) : at + 1) {
        if (runEndsAt(key, at, run) == key.size()) {
            return true;
        }
    }
    return false;
}

bool WildcardPattern::matchesKey(std::string_view key) const {
    if (everything_) {
        return true;
    }
    // Hashing reads the whole key, so it is skipped when there are no exact names.
    if (!exact_.empty() && exact_.count(key) != 0) {
        return true;
    }
    if (anyHolds(endings_, key, true) || anyHolds(beginnings_, key, false)) {
        return true;
    }
    for (const General& part : general_) {
        if (matchesGeneral(part, key)) {
            return true;
        }
    }
    return false;
}

}  // namespace velmira
