#include "AppFont.h"

#include <QFontInfo>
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

TEST(AppFontTest, MissingFolderRegistersNothing)
{
    AppFont *fonts = AppFont::shared();
    EXPECT_EQ(fonts->registerFonts(QStringLiteral("/nonexistent-folder")), 0);
}

