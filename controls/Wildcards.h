#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velmira {

// The key a name is sorted and matched by: the name passed through QString::toCaseFolded, with
// each UTF-16 unit written as bytes that keep the order of the units. ASCII units stay one
// byte; every other unit takes three (0xC0 + its top four bits, then two bytes of six bits
// with the top bit set). So comparing two keys byte by byte orders them as their folded texts,
// and an all-ASCII name needs nothing but its letters lowered.
std::string foldedKey(std::string_view nameBytes);
// Appends the key of a name's bytes to key.
void appendFoldedKey(std::string& key, std::string_view nameBytes);
std::string foldedKey(QStringView text);

// A pattern of ";"-separated wildcards: "*" stands for any run of characters, "?" for one
// character, letters compare without regard to case, and a name matches when any one part
// does. A text with no parts matches every name, and so does "*.*": that entry stands for all
// files, names without a dot among them.
//
// The parts are compiled once into a set: runs of "*" become one, a plain name, a "*" followed
// by plain text (the usual "*.wav") and plain text followed by "*" go into tables looked up by
// the name's own end or start, so a thousand such parts cost a lookup or two per name. Other
// parts are matched run by run: each run between two "*" is placed at the earliest spot where
// it fits, which never needs to come back, so a name costs at most its length times the part's.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& text);

    bool matches(const QString& name) const { return matchesKey(foldedKey(QStringView(name))); }
    // For a key that foldedKey made.
    bool matchesKey(std::string_view key) const;
    bool matchesEverything() const { return everything_; }

private:
    // Plain texts of one length, found by the name's start or end of that length. Texts of up
    // to eight bytes are held as numbers, sorted, so most lookups are a comparison or two.
    struct Group {
        size_t length = 0;
        std::vector<std::uint64_t> packed;
        std::unordered_set<std::string_view> longer;
        bool holds(std::string_view piece) const;
    };
    // A part with wildcards: its runs between "*", each a text in which "?" stands for one
    // character. anchoredStart and anchoredEnd say whether it begins and ends without "*".
    struct General {
        std::vector<std::string> runs;
        bool anchoredStart = true;
        bool anchoredEnd = true;
    };

    void add(std::string compiled);
    static void addTo(std::vector<Group>& groups, std::string_view text);
    static bool anyHolds(const std::vector<Group>& groups, std::string_view key, bool atEnd);
    static bool matchesGeneral(const General& part, std::string_view key);

    std::deque<std::string> texts_;  // the plain texts the tables point into; a deque keeps them in place
    std::unordered_set<std::string_view> exact_;
    std::vector<Group> endings_;
    std::vector<Group> beginnings_;
    std::vector<General> general_;
    bool everything_ = false;
};

}  // namespace velmira
