#include "foundation/LegalMarkdown.h"

#include <gtest/gtest.h>

using LegalMarkdown::Block;

TEST(LegalMarkdownTest, Blocks)
{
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
    for (const auto &c : cases)
        EXPECT_EQ(LegalMarkdown::parse(c.text), c.blocks) << c.name;

    const auto cells = LegalMarkdown::parse("| a || b |");
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].header, QStringList({"a", "", "b"}));
}

TEST(LegalMarkdownTest, InlineEscapesEverythingAndLinksOnlySafeAddresses)
{
    const struct
    {
        const char *in;
        const char *out;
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
    };
    for (const auto &c : cases)
        EXPECT_EQ(LegalMarkdown::inlineRichText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(LegalMarkdownTest, DocumentLinks)
{
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal:terms")), LegalDocument::Terms);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal:TERMS")), LegalDocument::Terms);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal:acceptableuse")), LegalDocument::AcceptableUse);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("sarvel-legal://terms")), std::nullopt);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("https://example.org/PRIVACY_POLICY.md")), std::nullopt);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("PRIVACY_POLICY.md")), LegalDocument::Privacy);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl("privacy_policy.md")), std::nullopt);
    EXPECT_EQ(LegalDocument::fromUrl(QUrl::fromLocalFile("/x/ACKNOWLEDGEMENTS.md")), LegalDocument::Credits);
    EXPECT_TRUE(LegalMarkdown::mayOpenExternally(QUrl("https://a.b")));
    EXPECT_FALSE(LegalMarkdown::mayOpenExternally(QUrl("sarvel-legal:terms")));
}
