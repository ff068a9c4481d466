// The legal reader's prose as the text engine lays it out: every line of a paragraph, list item
// or quote sits 3 points below the one above, links and bold included.
#include "signin/LegalReaderModel.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(LegalProse, EveryBlockKeepsThreePointsBetweenLines)
{
    const QString samples[] = {
        QStringLiteral("Plain words."),
        QStringLiteral("Read the [Privacy Policy](sarvel-legal:privacy) and **this** part."),
        QStringLiteral("<b>not bold</b> shown as written"),
    };
    for (const QString &markdown : samples) {
        QTextDocument doc;
        doc.setHtml(LegalReaderModel::proseRichText(markdown));
        int blocks = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            ++blocks;
            EXPECT_EQ(b.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight)) << markdown.toStdString();
            EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), LegalReaderModel::kProseLineSpacing) << markdown.toStdString();
        }
        EXPECT_GE(blocks, 1);
    }
    // Markup from the document is shown, not obeyed, inside the spaced block as well.
    QTextDocument doc;
    doc.setHtml(LegalReaderModel::proseRichText(QStringLiteral("<b>not bold</b>")));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("<b>not bold</b>")));
}
