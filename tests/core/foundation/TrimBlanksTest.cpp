#include "foundation/TrimBlanks.h"

#include <gtest/gtest.h>

// Typed addresses, tokens and keys lose the spaces and tabs around them; line breaks and other
// white space are kept.
TEST(TrimBlanks, TrimsSpacesAndTabsOnlyAtTheEnds)
{
    struct Case
    {
        QString typed, kept;
    };
    for (const Case &c : {Case{"", ""}, Case{" \t ", ""}, Case{"  ada@example.org\t", "ada@example.org"},
                          Case{"a b\tc", "a b\tc"}, Case{"key\n", "key\n"}, Case{"\n key \t", "\n key"},
                          Case{QStringLiteral("\u00A0x\u00A0"), QStringLiteral("\u00A0x\u00A0")}})
        EXPECT_EQ(trimSpacesAndTabs(c.typed), c.kept) << qPrintable(c.typed);
}

// Every reader that splits text into lines (prompts, release notes, legal texts) ends a line at
// the same characters: the Unicode line breaks, and nothing else that looks blank.
TEST(TrimBlanks, LineBreaksAreTheUnicodeOnes)
{
    for (const char16_t c : {u'\n', u'\v', u'\f', u'\r', u'\u0085', u'\u2028', u'\u2029'})
        EXPECT_TRUE(isLineBreak(QChar(c))) << int(c);
    for (const char16_t c : {u' ', u'\t', u'\u00A0', u'\u0009', u'\u001C', u'\u200B', u'x', u'\u0084', u'\u202F'})
        EXPECT_FALSE(isLineBreak(QChar(c))) << int(c);
}
