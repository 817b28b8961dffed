// Which names a pattern of the filter box takes, pathological patterns among them.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <random>

#include "controls/Wildcards.h"

namespace velmira {
namespace {

// WildcardPattern is checked in two ways: against a table of names with known answers, and against
// a slow but simple recursive matcher on 20000 random pairs. The table covers long patterns, case
// and characters beyond ASCII; the random rounds look for combinations that nobody listed.
struct MatchCase {
    QString pattern;
    QString name;
    bool matches;
};

TEST(Wildcards, MatchLikeTheFilterBoxSays) {
    // A matcher that tried every way of sharing a name among this many stars would take far too
    // long, so the test also guards the running time.
    const QString stars(10000, QLatin1Char('*'));
    // This means the same as t*v: "tv" matches because stars may take nothing, and "take.wax"
    // fails on its last letter.
    const QString tStarsV = QStringLiteral("t") + QString(9998, QLatin1Char('*')) + QStringLiteral("v");
    const QString thousand = [] {
        QStringList parts;
        for (int i = 0; i < 1000; ++i) {
            // The number is padded to three digits, so the parts run from *.x000 to *.x999. That
            // is why clip.x1000 matches none of them, and x042 fails for want of a dot.
            parts.append(QStringLiteral("*.x%1").arg(i, 3, 10, QLatin1Char('0')));
        }
        return parts.join(QLatin1Char(';'));
    }();
    // Several rows need a second try after a false start. For *ab?d* on aabxaabcd, the first "ab"
    // is followed by "xa" where ?d is needed, and only the later "abcd" fits. In abbbcbc the c of
    // the pattern must be the last one, not the first.
    const MatchCase cases[] = {
        {stars, QStringLiteral("anything.wav"), true},
        {stars, QStringLiteral("x"), true},
        {tStarsV, QStringLiteral("tv"), true},
        {tStarsV, QStringLiteral("take.wav"), true},
        {tStarsV, QStringLiteral("take.wax"), false},
        {tStarsV, QStringLiteral("v.wav"), false},
        {thousand, QStringLiteral("clip.X042"), true},
        {thousand, QStringLiteral("clip.x999"), true},
        {thousand, QStringLiteral("clip.x1000"), false},
        {thousand, QStringLiteral("x042"), false},
        {QStringLiteral("a*b*c"), QStringLiteral("aXbYc"), true},
        {QStringLiteral("a*b*c"), QStringLiteral("abcb"), false},
        {QStringLiteral("a*b*c"), QStringLiteral("abbbcbc"), true},
        {QStringLiteral("*ab?d*"), QStringLiteral("aabxaabcd"), true},
        {QStringLiteral("*ab?d*"), QStringLiteral("aabxaabc"), false},
        {QStringLiteral("*a?"), QStringLiteral("banana"), false},
        {QStringLiteral("*a?"), QStringLiteral("bananas"), true},
        {QStringLiteral("??*"), QStringLiteral("ab"), true},
        {QStringLiteral("??*"), QStringLiteral("a"), false},
        {QStringLiteral("clip*"), QStringLiteral("CLIP 1.wav"), true},
        {QStringLiteral("clip*"), QStringLiteral("a clip"), false},
        {QStringLiteral("README"), QStringLiteral("readme"), true},
        {QStringLiteral("README"), QStringLiteral("readme.txt"), false},
        // "?" stands for one character: a letter outside the first plane is one, not two.
        {QStringLiteral("?.jpg"), QString::fromUtf8("\xF0\x9F\x98\x80.jpg"), true},
        {QStringLiteral("??.jpg"), QString::fromUtf8("\xF0\x9F\x98\x80.jpg"), false},
        {QStringLiteral("*?.jpg"), QString::fromUtf8("\xF0\x9F\x98\x80.jpg"), true},
        {QString::fromUtf8("*\xC3\xA9t\xC3\xA9*"), QString::fromUtf8("\xC3\x89T\xC3\x89 2024.gif"), true},
        {QString::fromUtf8("?t?.GIF"), QString::fromUtf8("\xC3\x89t\xC3\xA9.gif"), true},
        {QString::fromUtf8("*\xE5\x86\x99\xE7\x9C\x9F"),
         QString::fromUtf8("\xE6\x97\x85\xE8\xA1\x8C\xE5\x86\x99\xE7\x9C\x9F"), true},
        {QString::fromUtf8("\xE5\x86\x99*"), QString::fromUtf8("\xE6\x97\x85\xE5\x86\x99"), false},
        // Endings and starts of names whose last or first letter takes more than one unit.
        {QStringLiteral("*a"), QString::fromUtf8("\xE5\x86\x99\xE7\x9C\x9F"), false},
        {QStringLiteral("*?"), QString::fromUtf8("\xE5\x86\x99\xE7\x9C\x9F"), true},
        {QString::fromUtf8("*\xC3\xA9"), QString::fromUtf8("caf\xC3\x89"), true},
        {QString::fromUtf8("\xE5\x86\x99*"), QString::fromUtf8("\xE5\x86\x99\xE7\x9C\x9F"), true},
        {QString::fromUtf8("*\xF0\x9F\x98\x80"), QString::fromUtf8("x\xF0\x9F\x98\x80"), true},
        {QString::fromUtf8("*\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80x"), false},
    };
    for (const MatchCase& c : cases) {
        // Only the first 40 characters of the pattern go into the message, since some patterns
        // have thousands.
        EXPECT_EQ(WildcardPattern(c.pattern).matches(c.name), c.matches)
            << c.pattern.left(40).toStdString() << " on " << c.name.toStdString();
    }
}

// The plain reading of the wildcards, for names and patterns short enough to try every way.
bool reference(QStringView pattern, QStringView name) {
    // The pattern must use up the whole name; matching just its beginning is not enough.
    if (pattern.isEmpty()) {
        return name.isEmpty();
    }
    if (pattern.front() == QLatin1Char('*')) {
        // The star either takes nothing and is dropped, or takes one character and stays. For *a
        // on "ba", dropping it sets a against b and fails; taking the b leaves *a on "a", which
        // matches.
        return reference(pattern.mid(1), name) || (!name.isEmpty() && reference(pattern, name.mid(1)));
    }
    // This check must follow the star's, because a star can still match an empty name while ? or a
    // letter cannot.
    if (name.isEmpty()) {
        return false;
    }
    return (pattern.front() == QLatin1Char('?') ||
            pattern.front().toCaseFolded() == name.front().toCaseFolded()) &&
           reference(pattern.mid(1), name.mid(1));
}

TEST(Wildcards, AgreeWithThePlainReadingOnRandomPatterns) {
    // The fixed seed gives the same rounds on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Few letters make matches frequent, and a in both cases tries the case folding. There is no
    // semicolon, which the plain reading would take as an ordinary character.
    const QString letters = QStringLiteral("aAb*?.");
    const auto pick = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i) {
            text.append(letters[int(random() % uint32_t(letters.size()))]);
        }
        return text;
    };
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        // Patterns have one to six characters. An empty one is not tried, as the plain reading
        // would match it only to an empty name.
        const QString pattern = pick(1 + int(random() % 6));
        QString name = pick(int(random() % 8));
        // Names lose their wildcard characters, so "a*b?." becomes "ab.", and some names end up
        // empty.
        name.remove(QLatin1Char('*')).remove(QLatin1Char('?'));
        // The all-files entry stands for every name, those without a dot too.
        const bool expected = pattern == QLatin1String("*.*") || reference(pattern, name);
        matched += expected ? 1 : 0;
        ASSERT_EQ(WildcardPattern(pattern).matches(name), expected)
            << pattern.toStdString() << " on " << name.toStdString();
    }
    EXPECT_GT(matched, 1000) << "the rounds must try matches as well as misses";
}

}  // namespace
}  // namespace velmira
