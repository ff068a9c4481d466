/*
 * Decides whether a typed pause note passes as a reason, returning an empty string when it does
 * and a message to show when it does not. The trimmed, lowercased note is split into letters and
 * words, then a chain of checks runs and the first failure picks the message. Later checks lean on
 * the first one, which guarantees at least six letters.
 */
#include "MeboAppStateManager.h"

#include "foundation/Graphemes.h"

#include <QSet>

namespace {

const QString kTooLittle = QStringLiteral("Write a few words about why you're pausing.");
const QString kNotAReason = QStringLiteral("That doesn't look like a reason. Say what's going on.");

bool isLetter(const QString &character)
{
    if (character.isEmpty())
        return false;
    const char32_t first = character.toUcs4().value(0);
    return QChar::isLetter(first);
}

// Expects lowercase input. Y counts as a vowel, so "why" and "rhythm" have one.
bool isVowel(const QString &character)
{
    static const QSet<QString> vowels = {QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("i"),
                                         QStringLiteral("o"), QStringLiteral("u"), QStringLiteral("y")};
    return vowels.contains(character);
}

// Keyboard rows, the alphabet and the rows reversed: letters typed by sliding a finger.
bool isRun(const QStringList &letters)
{
    static const QStringList table = {QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                                      QStringLiteral("zxcvbnm"),    QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
                                      QStringLiteral("poiuytrewq"), QStringLiteral("lkjhgfdsa"),
                                      QStringLiteral("mnbvcxz")};
    // Short words sit inside the rows by chance, "we" in the first and "as" in the second, so
    // fewer than three letters never make a run.
    if (letters.size() < 3)
        return false;
    const QString joined = letters.join(QString());
    for (const QString &row : table) {
        if (row.contains(joined))
            return true;
    }
    return false;
}

} // namespace

QString MeboAppStateManager::otherPauseReasonProblem(const QString &note)
{
    const QString lowered = note.trimmed().toLower();
    const QStringList chars = Graphemes::split(lowered);

    QStringList letters;
    QList<QStringList> words;
    QStringList word;
    for (const QString &c : chars) {
        if (isLetter(c)) {
            letters.append(c);
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // A note ending in a letter has no separator to close its last word.
    if (!word.isEmpty())
        words.append(word);

    if (letters.size() < 6)
        return kTooLittle;
    // "hahaha" has two different letters and stops here.
    if (QSet<QString>(letters.begin(), letters.end()).size() <= 3)
        return kNotAReason;

    // With six letters, none or five vowels (0.83) fail, while one (0.17) passes.
    const auto vowelCount = std::count_if(letters.begin(), letters.end(), isVowel);
    const double share = double(vowelCount) / double(letters.size());
    if (share < 0.1 || share > 0.8)
        return kNotAReason;

    if (isRun(letters))
        return kNotAReason;
    // Catches "asd jkl", whose joined letters match no row though each word does.
    if (words.isEmpty() || std::all_of(words.begin(), words.end(), isRun))
        return kNotAReason;

    const bool anyVowelWord = std::any_of(words.begin(), words.end(), [](const QStringList &w) {
        return w.size() >= 3 && std::any_of(w.begin(), w.end(), isVowel);
    });
    if (!anyVowelWord)
        return kTooLittle;

    // Counted over the joined letters, so a run can span a space.
    int consonants = 0;
    for (const QString &c : letters) {
        consonants = isVowel(c) ? 0 : consonants + 1;
        if (consonants >= 6)
            return kNotAReason;
    }

    // Works on the unjoined characters, so a space breaks the repeat: "soooo" fails, "sooo"
    // passes.
    for (int i = 0; i + 3 < chars.size(); ++i) {
        if (isLetter(chars[i]) && chars[i] == chars[i + 1] && chars[i] == chars[i + 2] && chars[i] == chars[i + 3])
            return kNotAReason;
    }
    return QString();
}
