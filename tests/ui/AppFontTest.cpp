#include "AppFont.h"
#include "SignatureText.h"

#include <QPainter>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

// The application's own font files register and the interface font resolves to them.
TEST(AppFontTest, RegistersTheBundledFaces)
{
    AppFont *fonts = AppFont::shared();
    fonts->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    const QSet<QString> faces = fonts->registeredFaces();
    for (const char *face : {"Montserrat-Regular", "Montserrat-Medium", "Montserrat-SemiBold", "Montserrat-Bold",
                             "Doto-ExtraBold", "Doto-Black", "PinyonScript-Regular"})
        EXPECT_TRUE(faces.contains(QLatin1String(face))) << face;

    const QFont doto = fonts->appFont(30, AppFont::Black);
    EXPECT_EQ(QFontInfo(doto).family(), "Doto");
    EXPECT_EQ(doto.pixelSize(), 30);
    const QFont small = fonts->appFont(12, AppFont::Semibold);
    EXPECT_EQ(QFontInfo(small).family(), "Montserrat");
    EXPECT_EQ(QFontInfo(small).weight(), QFont::DemiBold);

    // Titles in the script face take the bundled roundhand, upright.
    const QFont script = fonts->scriptAccent(28);
    EXPECT_EQ(QFontInfo(script).family(), "Pinyon Script");
    EXPECT_FALSE(script.italic());
}

// Figures that must line up take digits of one width. The plain faces' digits are proportional
// ("1" is narrow), so a column of counts or a ticking clock would jitter in them.
TEST(AppFontTest, MonospacedDigitsHaveOneWidth)
{
    AppFont *fonts = AppFont::shared();
    fonts->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    for (const char *face :
         {"MontserratTabular-Regular", "MontserratTabular-Medium", "MontserratTabular-SemiBold", "MontserratTabular-Bold"})
        EXPECT_TRUE(fonts->registeredFaces().contains(QLatin1String(face))) << face;

    const struct
    {
        double size;
        int weight;
        QFont::Weight expected;
    } cases[] = {
        {11, AppFont::Regular, QFont::Normal},
        {12, AppFont::Medium, QFont::Medium},
        {12, AppFont::Semibold, QFont::DemiBold},
        {12.9, AppFont::Bold, QFont::Bold},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.weight);
        const QFont plain = fonts->appFont(c.size, c.weight);
        const QFont tabular = fonts->monospacedDigit(c.size, c.weight);
        EXPECT_EQ(QFontInfo(tabular).family(), "Montserrat Tabular");
        EXPECT_EQ(QFontInfo(tabular).weight(), c.expected);
        EXPECT_EQ(tabular.pixelSize(), plain.pixelSize());
        const QFontMetricsF metrics(tabular);
        for (QChar digit : QStringLiteral("0234567890"))
            EXPECT_EQ(metrics.horizontalAdvance(digit), metrics.horizontalAdvance(QLatin1Char('1'))) << int(digit.unicode());
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("1111")), metrics.horizontalAdvance(QStringLiteral("8888")));
        // The letters stay the face's own.
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("Accounts")),
                  QFontMetricsF(plain).horizontalAdvance(QStringLiteral("Accounts")));
        EXPECT_LT(QFontMetricsF(plain).horizontalAdvance(QLatin1Char('1')),
                  QFontMetricsF(plain).horizontalAdvance(QLatin1Char('8')));
    }

    // The display face's digits already share one width: it stays as it is.
    const QFont display = fonts->monospacedDigit(26, AppFont::Bold);
    EXPECT_EQ(QFontInfo(display).family(), "Doto");
    const QFontMetricsF dm(display);
    EXPECT_EQ(dm.horizontalAdvance(QLatin1Char('1')), dm.horizontalAdvance(QLatin1Char('8')));
}

TEST(AppFontTest, MissingFolderRegistersNothing)
{
    AppFont *fonts = AppFont::shared();
    EXPECT_EQ(fonts->registerFonts(QStringLiteral("/nonexistent-folder")), 0);
}

// The script face has no emoji: a handwritten name that holds one shows the desktop's colour
// emoji with the fill, never an empty box or a grey stand-in. (scripts/install-deps installs the face.)
TEST(AppFontTest, ScriptFaceFallsBackToTheColourEmoji)
{
    AppFont *fonts = AppFont::shared();
    fonts->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    ASSERT_TRUE(QFontDatabase::hasFamily(AppFont::emojiFamily())) << "the colour emoji face is missing";
    EXPECT_EQ(fonts->scriptAccent(28).families(), QStringList({"Pinyon Script", AppFont::emojiFamily()}));
}

// The colour emoji face's glyphs have neither an outline nor a box of their own: the title takes
// the emoji as a picture, makes room for it and draws it in colour with the fill. Asking the
// colour face for an outline first left the glyph undrawn at some fractions of a pixel.
TEST(AppFontTest, HandwrittenTitleDrawsItsEmoji)
{
    AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    const SignatureOutline &plain = SignatureGlyphs::make(QStringLiteral("Ada ?"), 30);
    EXPECT_TRUE(plain.pictures.isEmpty()) << "a blank is no picture";
    const SignatureOutline &withEmoji = SignatureGlyphs::make(QStringLiteral("Ada \U0001F642?"), 30);
    ASSERT_EQ(withEmoji.pictures.size(), 1);
    EXPECT_GT(withEmoji.size.width(), plain.size.width() + 15) << "the emoji takes its room";

    // Drawn as the fill draws it: coloured ink inside the measured size.
    QImage shot(withEmoji.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    {
        QPainter p(&shot);
        for (const QGlyphRun &run : withEmoji.pictures)
            p.drawGlyphRun(QPointF(0, 0), run);
    }
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.alpha() > 128 && std::abs(c.red() - c.blue()) + std::abs(c.green() - c.blue()) > 80)
                ++coloured;
        }
    EXPECT_GT(coloured, 60) << "the emoji drew no colour";
}
