#include "foundation/TrimBlanks.h"

#include <gtest/gtest.h>

// Typed addresses, tokens and keys lose the spaces and tabs around them; line breaks and other
// white space are kept.
TEST(TrimBlanks, TrimsSpacesAndTabsOnlyAtTheEnds)
{
    struct Case { QString typed, kept; };
    for (const Case &c : {Case{"", ""}, Case{" \t ", ""}, Case{"  ada@example.org\t", "ada@example.org"},
                          Case{"a b\tc", "a b\tc"}, Case{"key\n", "key\n"}, Case{"\n key \t", "\n key"},
                          Case{QStringLiteral("\u00A0x\u00A0"), QStringLiteral("\u00A0x\u00A0")}})
        EXPECT_EQ(trimSpacesAndTabs(c.typed), c.kept) << qPrintable(c.typed);
}
