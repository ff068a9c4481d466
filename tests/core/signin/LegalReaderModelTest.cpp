/*
 * Checks how LegalReaderModel turns Markdown files into list rows, and how its picker and links
 * move between documents. Some tests write small files under the fixture's root and point
 * setFolder() there, while others read the documents in the source tree. Rows are inspected
 * through model roles, as a view would do. The remaining tests cover the LegalCardModel list and
 * the static columnWidths() calculation, which needs no files.
 */
#include "SignInFixture.h"

#include "account/AccountScope.h"
#include "signin/LegalCardModel.h"
#include "signin/LegalReaderModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

class LegalReaderModelTest : public SignInTest
{
protected:
    // The ASSERT here leaves only this helper, not the calling test. The file is closed, and so
    // flushed, when f goes out of scope, so the text is on disk before the model reads it.
    void write(const QString &raw, const QByteArray &text)
    {
        QDir().mkpath(root() + "/legal");
        QFile f(root() + "/legal/" + raw + ".md");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(LegalReaderModelTest, ShowsBlocksNoticesAndFailures)
{
    write("TERMS_OF_SERVICE", "# Terms\n\nIntro [Company Name].\n\n## Section\n### Sub\n- a\n    - b\n");
    write("PRIVACY_POLICY", "Held by [company name].");
    write("ACKNOWLEDGEMENTS", "");
    LegalReaderModel m;
    // Watches the model's signals and indexes through the document changes below. In Warning mode
    // it logs a broken model rule and does not fail the test.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    m.setFolder(root() + "/legal");

    EXPECT_EQ(m.title(), "Terms of Service");
    EXPECT_TRUE(m.showsDraftNotice());
    EXPECT_FALSE(m.showsFailure());
    ASSERT_EQ(m.rowCount(), 6);
    const auto at = [&](int row, int role) { return m.data(m.index(row), role); };
    using K = LegalReaderModel::BlockKind;
    using S = LegalReaderModel::HeadingStyle;
    // One entry per expected row: the level-one heading is Hidden, level two Large and level three
    // Small. Blank lines in the source make no rows.
    const struct
    {
        K kind;
        S style;
    } blocks[] = {{K::Heading, S::Hidden}, {K::Paragraph, S::Plain}, {K::Heading, S::Large},
                  {K::Heading, S::Small},  {K::Bullet, S::Plain},    {K::Bullet, S::Plain}};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(at(row, LegalReaderModel::KindRole).toInt(), int(blocks[row].kind)) << row;
        EXPECT_EQ(at(row, LegalReaderModel::StyleRole).toInt(), int(blocks[row].style)) << row;
    }
    // The four spaces before "- b" come out as an indent of 2.
    EXPECT_EQ(at(5, LegalReaderModel::IndentRole), 2);
    m.setDocument("PRIVACY_POLICY");
    EXPECT_FALSE(m.showsDraftNotice()); // the placeholder is matched in its own letter case
    m.setDocument("ACKNOWLEDGEMENTS");
    // An empty file counts as a failure just like a missing one, and the previous document's rows
    // must be gone.
    EXPECT_TRUE(m.showsFailure());
    EXPECT_FALSE(m.showsDraftNotice());
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.title(), "Credits & Licenses");
    m.setDocument("SECURITY_AND_DATA_PROTECTION_POLICY"); // missing file
    EXPECT_TRUE(m.showsFailure());
    EXPECT_EQ(m.title(), "Security & Data Protection Policy");
}

TEST_F(LegalReaderModelTest, TableRowsTakeTheHeaderWidth)
{
    // The whole table is one model row, and RowsRole holds its body without the header or the
    // dashes. With two header cells, "only" gains an empty second cell and "x | y | z" loses its
    // z.
    write("TERMS_OF_SERVICE", "| H1 | H2 |\n|---|---|\n| only |\n| x | y | z |\n");
    LegalReaderModel m;
    m.setFolder(root() + "/legal");
    ASSERT_EQ(m.rowCount(), 1);
    const QVariantList rows = m.data(m.index(0), LegalReaderModel::RowsRole).toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toStringList(), QStringList({"only", ""}));
    EXPECT_EQ(rows[1].toStringList(), QStringList({"x", "y"}));
}

TEST_F(LegalReaderModelTest, PickerAndLinksChangeTheDocumentAndScrollToTop)
{
    LegalReaderModel m;
    m.setFolder(root() + "/legal");
    QSignalSpy scroll(&m, &LegalReaderModel::scrollToTopRequested);
    m.pick("Credits");
    EXPECT_EQ(m.document(), "ACKNOWLEDGEMENTS");
    EXPECT_EQ(m.pickerSelection(), "Credits");
    EXPECT_EQ(scroll.count(), 1);
    // None of these three may scroll: the label is already picked, the label is unknown, or the
    // link names the document already open.
    m.pick("Credits");
    m.pick("Nonsense");
    EXPECT_EQ(m.followLink(QUrl("ACKNOWLEDGEMENTS.md")), QUrl());
    EXPECT_EQ(scroll.count(), 1);
    EXPECT_EQ(m.followLink(QUrl("sarvel-legal:security")), QUrl());
    EXPECT_EQ(m.document(), "SECURITY_AND_DATA_PROTECTION_POLICY");
    EXPECT_EQ(scroll.count(), 2);
    // A returned URL is for the caller to open outside the reader; an empty one means there is
    // nothing to open. The web address comes back unchanged, the javascript one is dropped, and
    // neither changes the document.
    EXPECT_EQ(m.followLink(QUrl("https://example.org")), QUrl("https://example.org"));
    EXPECT_EQ(m.followLink(QUrl("javascript:alert(1)")), QUrl());
    EXPECT_EQ(m.document(), "SECURITY_AND_DATA_PROTECTION_POLICY");
}

TEST_F(LegalReaderModelTest, ShippedDocumentsParseAndNameTheirPlaceholders)
{
    LegalReaderModel m;
    // SARVEL_SOURCE_DIR has to be a string literal, because it is joined to the path at compile
    // time.
    m.setFolder(QStringLiteral(SARVEL_SOURCE_DIR "/resources/legal"));
    for (const QString &label : m.pickerLabels()) {
        m.pick(label);
        EXPECT_FALSE(m.showsFailure()) << label.toStdString();
        EXPECT_GT(m.rowCount(), 5) << label.toStdString();
    }
}

// The Terms as shipped: the placeholder before the first links stays text, and the link to the
// privacy policy's file, followed as the view hands it over, opens that document here.
TEST_F(LegalReaderModelTest, TheTermsLinkToThePrivacyPolicysFileOpensItHere)
{
    LegalReaderModel m;
    m.setFolder(QStringLiteral(SARVEL_SOURCE_DIR "/resources/legal"));
    ASSERT_EQ(m.document(), "TERMS_OF_SERVICE");
    QString opening;
    QString seeAlso;
    // Finds the two paragraphs by their wording, so the test does not depend on row numbers.
    // TextRole gives rich text, hence the escaped quotes in the search. If a paragraph is not
    // found, its string stays empty and the checks below fail.
    for (int row = 0; row < m.rowCount(); ++row) {
        const QString rich = m.data(m.index(row), LegalReaderModel::TextRole).toString();
        if (rich.contains("[Company Name] (&quot;we&quot;)"))
            opening = rich;
        if (rich.contains("for the details"))
            seeAlso = rich;
    }
    EXPECT_EQ(opening.count("<a href="), 2) << opening.toStdString();
    EXPECT_TRUE(opening.contains("<a href=\"sarvel-legal:privacy\">Privacy Policy</a>")) << opening.toStdString();
    static const QRegularExpression href(QStringLiteral("<a href=\"([^\"]+)\">Privacy Policy</a>"));
    const QRegularExpressionMatch link = href.match(seeAlso);
    ASSERT_TRUE(link.hasMatch()) << seeAlso.toStdString();

    QSignalSpy scroll(&m, &LegalReaderModel::scrollToTopRequested);
    EXPECT_EQ(m.followLink(QUrl(link.captured(1))), QUrl()) << "nothing opens outside the reader";
    EXPECT_EQ(m.document(), "PRIVACY_POLICY");
    EXPECT_EQ(m.title(), "Privacy Policy");
    EXPECT_EQ(m.pickerSelection(), "Privacy");
    EXPECT_EQ(scroll.count(), 1);
    // The link as written in the document's text names the same document.
    m.setDocument("TERMS_OF_SERVICE");
    EXPECT_EQ(m.followLink(QUrl("PRIVACY_POLICY.md")), QUrl());
    EXPECT_EQ(m.document(), "PRIVACY_POLICY");
}

TEST_F(LegalReaderModelTest, LegalCardListsTheDocumentsAndTheContact)
{
    LegalCardModel card;
    const QVariantList docs = card.documents();
    ASSERT_EQ(docs.size(), 5);
    EXPECT_EQ(docs[3].toMap()["title"], "Security & Data Protection Policy");
    EXPECT_EQ(docs[4].toMap()["document"], "ACKNOWLEDGEMENTS");
    // The address is taken from AccountScope, so the expected line follows a change of contact
    // address.
    const QString address = AccountScope::supportEmail();
    EXPECT_TRUE(card.creditsLine().startsWith("Created by <a href=\"mailto:" + address + "\">" + address + "</a>."));
}

TEST(LegalTableColumns, EachColumnTakesItsWidestCellUntilTheTableNoLongerFits)
{
    struct Case
    {
        const char *what;
        QList<double> natural;
        double available;
        QList<double> widths;
    };
    // Widths exclude the gaps of 14 between columns. For {40, 300, 500} in 600, two gaps leave
    // 572; the 40 is kept and the other 532 is split into 266 each. For {90, 200, 700} in 514, 486
    // is left; after the 90, the share is 198, so even the 200 column is cut slightly. A width of
    // 10 cannot hold one gap, so both columns become 0 instead of negative.
    const Case cases[] = {
        {"fits: every column as wide as its widest cell", {50, 120, 80}, 400, {50, 120, 80}},
        {"exactly fits", {100, 100}, 214, {100, 100}},
        {"too wide: the narrow column keeps its width, the wide ones share the rest", {40, 300, 500}, 600, {40, 266, 266}},
        {"too wide all round: even shares", {400, 400}, 414, {200, 200}},
        {"a middling column below its share stays whole", {90, 200, 700}, 514, {90, 198, 198}},
        {"no room left at all", {100, 100}, 10, {0, 0}},
        {"a bad width counts as none", {-5, 60}, 300, {0, 60}},
        {"no columns", {}, 300, {}},
    };
    for (const Case &c : cases) {
        const QList<double> got = LegalReaderModel::columnWidths(c.natural, c.available, 14);
        ASSERT_EQ(got.size(), c.widths.size()) << c.what;
        double used = 14.0 * std::max<qsizetype>(0, got.size() - 1);
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got.at(i), c.widths.at(i), 1e-9) << c.what << " column " << i;
            used += got.at(i);
        }
        // When the gaps alone exceed the available width, as with 10 against 14, no choice of
        // column widths could fit, so the total is not checked.
        if (!got.isEmpty() && c.available >= 14.0 * double(got.size() - 1)) {
            EXPECT_LE(used, c.available + 1e-9) << c.what << ": the table stays inside the column";
        }
    }
}
