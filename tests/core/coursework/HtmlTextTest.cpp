#include "coursework/HtmlText.h"
#include "foundation/Graphemes.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
QString plain(const QString &html, qsizetype limit = 1200)
{
    return HtmlText::plainText(html, limit);
}
} // namespace

TEST(HtmlText, ConvertsTheMarkupItKnows)
{
    struct Case
    {
        const char *name;
        QString html;
        QString text;
    };
    const QList<Case> cases = {
        {"empty", "", ""},
        {"tags only", "<p></p><script>x()</script><style>p{}</style><div> </div>", ""},
        {"two paragraphs", "<p>One</p><p>Two</p>", "One\nTwo"},
        {"list items", "<ul><li>A</li><li>B</li></ul>", "A\nB"},
        {"headings h1..h6", "<h1>A</h1><h6>B</h6>C", "A\nB\nC"},
        {"h7 is no heading", "<h7>A</h7>B", "AB"},
        {"br forms", "a<br>b<BR/>c<br />d<Br\t/>e", "a\nb\nc\nd\ne"},
        {"br with attribute vanishes", "a<br class=\"x\">b", "ab"},
        {"opening p and div vanish", "a<p>b<div>c", "abc"},
        {"cells meet, rows end lines", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "ab\nc"},
        {"inline elements meet", "<b>bold</b><i>it</i>", "boldit"},
        {"script leaves a space", "before<script>var a = 1;</script>after", "before after"},
        {"style leaves a space", "x<STYLE type=\"t\">.a{}</STYLE>y", "x y"},
        {"unclosed script keeps its text", "a<script>alert(1)", "aalert(1)"},
        {"entities once", "&amp;lt; &lt;b&gt; &quot;q&quot; &#39;s&#x27;", "&lt; <b> \"q\" 's'"},
        {"curly quotes", "&lsquo;a&rsquo; &ldquo;b&rdquo;", QString::fromUtf8("‘a’ “b”")},
        {"other entities stay", "&mdash; &#8217;", "&mdash; &#8217;"},
        {"nbsp runs collapse", "a&nbsp;&nbsp; &nbsp;b", "a b"},
        {"literal no-break space stays", QString::fromUtf8("a\u00a0b"), QString::fromUtf8("a\u00a0b")},
        {"crlf and blank lines", "One\r\n\r\n\r\nTwo\rThree", "One\nTwo\nThree"},
        {"unicode line separators", QString::fromUtf8("a\u2028b\u2029c\u0085d"), "a\nb\nc\nd"},
        {"blanks collapse and trim", "  a \t b  \n\t c ", "a b\nc"},
        {"empty angle brackets stay", "a <> b", "a <> b"},
        {"lone lt stays", "1 < 2", "1 < 2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plain(c.html), c.text) << c.name;
}

TEST(HtmlText, CutsAtTheLimitWithAnEllipsis)
{
    const QString exact(1200, QLatin1Char('a'));
    EXPECT_EQ(plain(exact), exact);

    const QString over = QString(1199, QLatin1Char('a')) + QStringLiteral("bc");
    EXPECT_EQ(plain(over), QString(1199, QLatin1Char('a')) + QStringLiteral("b…"));

    // The cut falls right after a blank: the blank goes before the ellipsis.
    const QString blank = QString(1199, QLatin1Char('a')) + QStringLiteral(" b");
    EXPECT_EQ(plain(blank), QString(1199, QLatin1Char('a')) + QStringLiteral("…"));
    const QString newline = QString(1199, QLatin1Char('a')) + QStringLiteral("<br>b");
    EXPECT_EQ(plain(newline), QString(1199, QLatin1Char('a')) + QStringLiteral("…"));

    EXPECT_EQ(plain("x", 0), QStringLiteral("…"));
    EXPECT_EQ(plain("", 0), QString());

    // Characters are counted as people see them: an emoji family is one.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    EXPECT_EQ(plain(family + family + family, 2), family + family + QStringLiteral("…"));
}

TEST(HtmlText, OnlyTheFirstFortyThousandCharactersAreRead)
{
    const QString html = QString(40000, QLatin1Char('a')) + QStringLiteral("<p>zzz");
    const QString text = plain(html, 100000);
    EXPECT_EQ(text.size(), 40000);
    EXPECT_FALSE(text.contains(QLatin1Char('z')));

    // The cap can cut a script open: only its tag vanishes then.
    const QString cut = QString(39989, QLatin1Char('a')) + QStringLiteral("<script>bad();</script>");
    EXPECT_TRUE(plain(cut, 100000).endsWith(QStringLiteral("bad")));
}

TEST(HtmlText, SeededFuzzNeverExceedsTheLimit)
{
    QRandomGenerator rng(20260310);
    const QStringList pieces = {"<",      ">",     "</",    "p>", "script", "</script>", "<style>", "&amp;",
                                "&nbsp;", "&lt;",  " ",     "\t", "\n",     "\r\n",      "a",       "é",
                                "👍",      "<br/>", "</li>", "&",  ";",      "\u2028",    "<h3>",    "</h3>"};
    for (int round = 0; round < 400; ++round) {
        QString html;
        const int n = rng.bounded(1, 200);
        for (int i = 0; i < n; ++i)
            html += pieces.at(rng.bounded(int(pieces.size())));
        const int limit = rng.bounded(0, 60);
        const QString text = plain(html, limit);
        EXPECT_LE(Graphemes::count(text), limit + 1) << html.toStdString();
        EXPECT_FALSE(text.startsWith(QLatin1Char('\n')));
        EXPECT_FALSE(text.contains(QStringLiteral("\n\n")));
    }
}
