/*
 * Checks that text is counted, split and shortened by what a reader sees as one character, not by
 * UTF-16 unit. The same samples, each built from several code units, feed a table for count and
 * split and a run of direct checks for left.
 */
#include "foundation/Graphemes.h"

#include <gtest/gtest.h>

namespace {
const QString kFamily = QString::fromUtf8(
    "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // 👩‍👩‍👧
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"); // 🇫🇷
const QString kAccented = QStringLiteral("e") + QChar(0x0301); // é, two code points
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80"); // 😀
} // namespace

TEST(Graphemes, CountsWhatPeopleSee)
{
    struct Case
    {
        QString text;
        qsizetype count;
    };
    // kFlag + kFlag is four regional indicators in a row, which pair up from the left, so the
    // count is 2 and not 1 or 4.
    for (const Case &c : {Case{"", 0}, Case{"abc", 3}, Case{kFamily, 1}, Case{kFlag + kFlag, 2}, Case{kAccented + "x", 2},
                          Case{"a" + kGrin + "b", 3}, Case{"\r\n", 1}}) {
        EXPECT_EQ(Graphemes::count(c.text), c.count) << qPrintable(c.text);
        EXPECT_EQ(Graphemes::split(c.text).size(), c.count) << qPrintable(c.text);
        // Joining the pieces with nothing between them must give the text back, so split may
        // neither drop nor normalise a code unit.
        EXPECT_EQ(Graphemes::split(c.text).join(QString()), c.text);
    }
}

TEST(Graphemes, LeftNeverSplitsACharacter)
{
    EXPECT_EQ(Graphemes::left("ab" + kFamily + "cd", 3), "ab" + kFamily);
    EXPECT_EQ(Graphemes::left("ab" + kFamily + "cd", 2), "ab");
    EXPECT_EQ(Graphemes::left(kFlag + kFlag, 1), kFlag);
    EXPECT_EQ(Graphemes::left(kAccented, 1), kAccented);
    EXPECT_EQ(Graphemes::left("abc", 10), "abc");
    EXPECT_EQ(Graphemes::left("abc", 0), "");
    EXPECT_EQ(Graphemes::left("abc", -1), "");
    // A lone surrogate stays whole as one character of its own; it is never cut further.
    const QString lone = QString(QChar(0xD83D)) + "x";
    EXPECT_EQ(Graphemes::left(lone, 1), QString(QChar(0xD83D)));
}
