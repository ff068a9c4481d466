/*
 * Pins down how legal Markdown becomes blocks, and how the text of a block becomes escaped rich
 * text with links. Tables of input and expected output drive the parser and the inline renderer
 * separately; a further pass sends the shipped documents through both, parse first and then
 * inlineRichText on each block's text, header and cells. The last checks cover the mapping from a
 * URL to a legal document, for the same sarvel-legal: addresses that the renderer writes. The
 * documents are read from the source tree through SARVEL_SOURCE_DIR, so that tree must be in place
 * when the tests run.
 */
#include "foundation/LegalMarkdown.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using LegalMarkdown::Block;

TEST(LegalMarkdownTest, Blocks)
{
    // Neighbouring rows mark the boundaries of a rule. With CR and LF each ending a line,
    // "one\r\ntwo" holds an empty line and gives two paragraphs. Bullet levels come from leading
    // spaces: one space gives 0, two give 1 and four give 2, while a tab before the dash gives no
    // bullet. Exactly three dashes make a rule, four are plain text, and "- - -" is a bullet with
    // the text "- -". A drafting note takes its whole quote with it, including the lines before
    // it.
    const struct
    {
        const char *name;
        QString text;
        QList<Block> blocks;
    } cases[] = {
        {"empty", "", {}},
        {"blank lines", "\n  \n\t\n", {}},
        {"paragraph lines join", "one\n  two  ", {Block::paragraph("one\ntwo")}},
        {"blank splits", "one\n\ntwo", {Block::paragraph("one"), Block::paragraph("two")}},
        {"CR and LF each end a line", "one\r\ntwo", {Block::paragraph("one"), Block::paragraph("two")}},
        {"lone CR", "one\rtwo", {Block::paragraph("one\ntwo")}},
        {"heading", "##  Title  ", {Block::heading(2, "Title")}},
        {"deep heading", "####### Seven", {Block::heading(7, "Seven")}},
        {"lone hash", "#", {Block::heading(1, "")}},
        {"quote joins", "> a\n>  b", {Block::quote("a b")}},
        {"drafting note dropped", "> a\n> Drafting note: x", {}},
        {"quote ends paragraph", "text\n> q", {Block::paragraph("text"), Block::quote("q")}},
        {"table", "| H1 | H2 |\n|:--|--:|\n| a | b |", {Block::table({"H1", "H2"}, {{"a", "b"}})}},
        {"separators only", "|---|\n| -: |", {}},
        {"empty middle cell", "a||b", {Block::paragraph("a||b")}},
        {"bullets", " - one\n  * two\n    - three", {Block::bullet(0, "one"), Block::bullet(1, "two"), Block::bullet(2, "three")}},
        {"not bullets", "-word\n\t- tab", {Block::paragraph("-word\n- tab")}},
        {"bullet with empty text", "- ", {Block::bullet(0, "")}},
        {"numbered", "12. Twelve", {Block::numbered("12.", "Twelve")}},
        {"not numbered", "1.x\n2) y", {Block::paragraph("1.x\n2) y")}},
        {"rules", "---\n----\n***\n- - -", {Block::rule(), Block::paragraph("----\n***"), Block::bullet(0, "- -")}},
    };
    // Whole lists are compared, so a missing, extra or reordered block fails as well as a wrong
    // one.
    for (const auto &c : cases)
        EXPECT_EQ(LegalMarkdown::parse(c.text), c.blocks) << c.name;

    const auto cells = LegalMarkdown::parse("| a || b |");
    // Stops the test if there is no block, because indexing an empty list below would be out of
    // bounds.
    ASSERT_EQ(cells.size(), 1);
    // The outer pipes bound the row and give no cells of their own, but the empty middle cell is
    // kept so that later columns don't shift: three cells, not two. A lone row becomes the header
    // even without a separator line under it.
    EXPECT_EQ(cells[0].header, QStringList({"a", "", "b"}));
}

TEST(LegalMarkdownTest, InlineEscapesEverythingAndLinksOnlySafeAddresses)
{
    // `bundled` names the shipped document that holds the input line as it stands.
    const struct
    {
        const char *in;
        // HTML tags in the input come out escaped, as text; tags in the output stem from the
        // Markdown alone. A link to a javascript: address or to an unknown file such as notes.md
        // leaves just its label, and a picture leaves its description. A link that isn't well
        // formed, such as one with a space in a bare address, stays as typed.
        const char *out;
        // Stays null where a row leaves it out, and the comparison with the shipped document is
        // then skipped.
        const char *bundled = nullptr;
    } cases[] = {
        {"I agree to the [Terms of Service](sarvel-legal:terms) and [Privacy Policy](sarvel-legal:privacy)",
         "I agree to the <a href=\"sarvel-legal:terms\">Terms of Service</a> and <a href=\"sarvel-legal:privacy\">Privacy Policy</a>"},
        {"**bold** *it* `co<de>` ~~gone~~", "<b>bold</b> <i>it</i> <code>co&lt;de&gt;</code> <s>gone</s>"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"<b>not bold</b>", "&lt;b&gt;not bold&lt;/b&gt;"},
        {"[x](javascript:alert(1))", "x"},
        {"[x](https://a.b/?q=\"<>\")", "<a href=\"https://a.b/?q=&quot;&lt;&gt;&quot;\">x</a>"},
        {"[home](file:///etc/passwd)", "home"},
        {"snake_case_name and 2 * 3 * 4", "snake_case_name and 2 * 3 * 4"},
        {"line\nbreak & 'quote'", "line<br/>break &amp; &#39;quote&#39;"},
        {"**unclosed", "**unclosed"},
        // Brackets followed by a space are text, and a later link keeps its own brackets.
        {"Held by [Company Name] (\"we\").", "Held by [Company Name] (&quot;we&quot;)."},
        {"These terms are an agreement between you and [Company Name] (\"we\") about your use of Sarvel, a focus application "
         "for students that runs on your computer. By creating an account or signing in you agree to them, and to the "
         "[Privacy Policy](sarvel-legal:privacy) and the [Acceptable Use Policy](sarvel-legal:acceptableUse).",
         "These terms are an agreement between you and [Company Name] (&quot;we&quot;) about your use of Sarvel, a focus "
         "application for students that runs on your computer. By creating an account or signing in you agree to them, and to "
         "the <a href=\"sarvel-legal:privacy\">Privacy Policy</a> and the <a href=\"sarvel-legal:acceptableUse\">Acceptable Use "
         "Policy</a>.",
         "TERMS_OF_SERVICE"},
        {"[Company Name]'s server", "[Company Name]&#39;s server"},
        {"[a] and [b](https://b.org)", "[a] and <a href=\"https://b.org\">b</a>"},
        // Brackets inside a link's text balance; a link inside brackets leaves them as text.
        {"[a [b] c](https://x.org)", "<a href=\"https://x.org\">a [b] c</a>"},
        {"[see [b](https://y.org) too](https://x.org)", "[see <a href=\"https://y.org\">b</a> too](https://x.org)"},
        {"[[a](https://x.org)", "[<a href=\"https://x.org\">a</a>"},
        {"[a]](https://x.org)", "[a]](https://x.org)"},
        {"\\[a](https://x.org)", "[a](https://x.org)"},
        {"[a `]` b](https://x.org)", "<a href=\"https://x.org\">a <code>]</code> b</a>"},
        {"`[a](https://x.org)`", "<code>[a](https://x.org)</code>"},
        // The address: balanced parentheses, a title, angle brackets; a space ends it.
        {"[a](https://x.org/p_(1) \"Title\")", "<a href=\"https://x.org/p_(1)\">a</a>"},
        {"[a](<https://x.org/a b>)", "<a href=\"https://x.org/a%20b\">a</a>"},
        {"[a](https://x.org b)", "[a](https://x.org b)"},
        {"![a picture](https://x.org/p.png)", "a picture"},
        // A relative or file link to a legal document's file opens that document.
        {"What you write in Sarvel (goals, notes, habits) is yours. We do not receive it, so we cannot read, sell or share it. "
         "See the [Privacy Policy](PRIVACY_POLICY.md) for the details.",
         "What you write in Sarvel (goals, notes, habits) is yours. We do not receive it, so we cannot read, sell or share it. "
         "See the <a href=\"sarvel-legal:privacy\">Privacy Policy</a> for the details.",
         "TERMS_OF_SERVICE"},
        {"See the [Security & Data Protection Policy](SECURITY_AND_DATA_PROTECTION_POLICY.md).",
         "See the <a href=\"sarvel-legal:security\">Security &amp; Data Protection Policy</a>.", "PRIVACY_POLICY"},
        {"[c](./legal/ACKNOWLEDGEMENTS.md#top)", "<a href=\"sarvel-legal:credits\">c</a>"},
        {"[c](file:///x/ACKNOWLEDGEMENTS.md)", "<a href=\"sarvel-legal:credits\">c</a>"},
        {"[p](privacy_policy.md)", "p"},
        {"[p](notes.md)", "p"},
        {"[p](https://example.org/PRIVACY_POLICY.md)", "<a href=\"https://example.org/PRIVACY_POLICY.md\">p</a>"},
    };
    for (const auto &c : cases) {
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(LegalMarkdown::inlineRichText(in), QString::fromUtf8(c.out)) << c.in;
        if (c.bundled) {
            // The result of fromRawValue is dereferenced straight away, so bundled has to be the
            // exact raw value of a legal document, such as PRIVACY_POLICY.
            const auto text = LegalDocument::load(*LegalDocument::fromRawValue(QString::fromLatin1(c.bundled)),
                                                  QStringLiteral(SARVEL_SOURCE_DIR "/resources/legal"));
            ASSERT_TRUE(text) << c.bundled;
            // A whole line has to match, not a part of one. Rewording that paragraph in the
            // shipped document therefore fails here until the row's input and expected output are
            // brought into line.
            EXPECT_TRUE(text->split(QLatin1Char('\n')).contains(in)) << c.bundled << " no longer holds: " << c.in;
        }
    }
}

// Every shipped document as it stands: each "[Placeholder]" stays on screen, each link is one.
TEST(LegalMarkdownTest, ShippedDocumentsKeepTheirPlaceholdersAndLinks)
{
    // Takes a label without brackets and an address without parentheses or spaces. The renderer
    // accepts more, such as "[a [b] c](...)" or balanced parentheses in the address, so a shipped
    // link in one of those forms would go uncounted here and break the comparison of totals below.
    static const QRegularExpression link(QStringLiteral("\\[([^\\[\\]]+)\\]\\(([^()\\s]+)\\)"));
    // The lookahead refuses brackets followed directly by an opening parenthesis. "[Company Name]
    // (" has a space between and counts as a placeholder, while "[Privacy
    // Policy](PRIVACY_POLICY.md)" doesn't.
    static const QRegularExpression placeholder(QStringLiteral("\\[[^\\[\\]]+\\](?!\\()"));
    int links = 0;
    int documentLinks = 0;
    for (const auto doc : LegalDocument::allCases()) {
        const auto text = LegalDocument::load(doc, QStringLiteral(SARVEL_SOURCE_DIR "/resources/legal"));
        ASSERT_TRUE(text) << LegalDocument::rawValue(doc).toStdString();
        for (const Block &b : LegalMarkdown::parse(*text)) {
            // Text, header and cells go into one list whatever the kind of block, so a link in a
            // table cell gets the same checks as one in a paragraph.
            QStringList texts{b.text};
            texts += b.header;
            for (const QStringList &row : b.rows)
                texts += row;
            for (const QString &t : texts) {
                const QString rich = LegalMarkdown::inlineRichText(t);
                SCOPED_TRACE(t.toStdString());
                // The placeholder is looked for as typed, so one that holds a character the
                // renderer escapes, such as an ampersand, would fail here.
                for (auto m = placeholder.globalMatch(t); m.hasNext();)
                    EXPECT_TRUE(rich.contains(m.next().captured())) << rich.toStdString();
                int here = 0;
                for (auto m = link.globalMatch(t); m.hasNext(); ++here) {
                    const auto match = m.next();
                    const QString target = match.captured(2);
                    // The renderer escapes ampersands, so the raw label needs the same change
                    // before the search, as in "Security & Data Protection Policy". A label with
                    // quotes or emphasis in it would need more than this.
                    const QString label = match.captured(1).replace(QLatin1Char('&'), QStringLiteral("&amp;"));
                    EXPECT_TRUE(rich.contains(QStringLiteral(">") + label + QStringLiteral("</a>"))) << rich.toStdString();
                    if (target.endsWith(QLatin1String(".md"))) {
                        ++documentLinks;
                        EXPECT_TRUE(rich.contains(QStringLiteral("href=\"sarvel-legal:"))) << rich.toStdString();
                    }
                }
                // Equality catches both errors: a lost link gives too few anchors, and plain
                // brackets taken for a link give too many.
                EXPECT_EQ(rich.count(QStringLiteral("<a href=")), here) << rich.toStdString();
                links += here;
            }
        }
    }
    // Lower bounds keep the test from passing on nothing: if the pattern matched no link at all,
    // the checks inside the inner loop would never run.
    EXPECT_GE(links, 10);
    EXPECT_GE(documentLinks, 2);
}

TEST(LegalMarkdownTest, DocumentLinks)
{
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal:terms")), LegalDocument::Terms);
    // The name after the scheme matches in any letter case, whereas a file name has to match
    // exactly: privacy_policy.md below gives nullopt.
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal:TERMS")), LegalDocument::Terms);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal:acceptableuse")), LegalDocument::AcceptableUse);
    // After two slashes "terms" is the host of the URL and its path is empty, so this form names
    // no document.
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal://terms")), std::nullopt);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("https://example.org/PRIVACY_POLICY.md")), std::nullopt);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("PRIVACY_POLICY.md")), LegalDocument::Privacy);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("privacy_policy.md")), std::nullopt);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl::fromLocalFile("/x/ACKNOWLEDGEMENTS.md")), LegalDocument::Credits);
    EXPECT_TRUE(LegalMarkdown::mayOpenExternally(QUrl("https://a.b")));
    EXPECT_FALSE(LegalMarkdown::mayOpenExternally(QUrl("sarvel-legal:terms")));
}
