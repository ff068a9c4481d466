/*
 * Checks drawn images, symbol lookup, setting replies and text outlines by calling their static
 * functions directly, with no window or scene. The image tests render into a QImage and probe
 * chosen pixels or count inked ones, so their coordinates are tied to the sizes they ask for. The
 * setting tests feed in ready-made replies instead of asking the desktop. The outline test
 * measures growth of a cache that outlives a single call, so it compares with the count it found
 * at the start.
 */
#include "BorderGlowItems.h"
#include "DesktopAnimationSetting.h"
#include "SarvelLogoImage.h"
#include "SignatureText.h"
#include "SymbolIcon.h"

#include <QDBusVariant>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Counts pixels with alpha above 128, so faint antialiased edges do not pass for ink. A default,
// null `area` means the whole image; a given one is not clipped and must lie inside the image.
int opaquePixels(const QImage &img, const QRect &area = {})
{
    const QRect r = area.isNull() ? img.rect() : area;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128)
                ++n;
    return n;
}
} // namespace

TEST(MenuBarImageTest, OpenAndClosedDifferOnlyInTheShackle)
{
    const QImage closed = SarvelLogo::menuBarImage(false, 100);
    const QImage open = SarvelLogo::menuBarImage(true, 100);
    ASSERT_EQ(closed.size(), QSize(100, 100));
    // The body (y 43 to 85) is the same; the slot stays transparent.
    const QRect body(21, 46, 58, 36);
    // The compared rows, 46 to 81, stay inside the body, clear of its top edge where the shackle
    // meets it.
    EXPECT_EQ(closed.copy(body), open.copy(body));
    EXPECT_EQ(qAlpha(closed.pixel(50, 63)), 0) << "the slot is cut out";
    EXPECT_GT(qAlpha(closed.pixel(30, 60)), 200);
    // Closed, the legs reach the body; open, a gap of 7 units shows above it.
    EXPECT_GT(qAlpha(closed.pixel(33, 40)), 200);
    // With the body's top at 43 and a gap of 7, the lifted leg ends near 36: row 40 falls in the
    // gap and row 30 on the leg.
    EXPECT_EQ(qAlpha(open.pixel(33, 40)), 0);
    EXPECT_GT(qAlpha(open.pixel(33, 30)), 200);
    EXPECT_EQ(qAlpha(closed.pixel(50, 8)), 0);
    EXPECT_GT(qAlpha(open.pixel(50, 8)), 200) << "the open shackle is lifted 9 units";
    // Black for light trays, white for dark ones; 18 px by default.
    EXPECT_EQ(QColor(closed.pixel(30, 60)).rgb() & 0xffffff, 0u);
    const QImage dark = SarvelLogo::menuBarImage(false, true, 100);
    EXPECT_EQ(qRed(dark.pixel(30, 60)), 255);
    EXPECT_EQ(SarvelLogo::menuBarImage(false).size(), QSize(18, 18));
    EXPECT_FALSE(SarvelLogo::menuBarIcon(true, true).isNull());
}

TEST(SymbolIconTest, EverySymbolTheViewsNameExists)
{
    QFile list(QStringLiteral(SARVEL_SOURCE_DIR "/resources/icons/symbols.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList names = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GE(names.size(), 75);
    for (const QString &name : names) {
        EXPECT_TRUE(SymbolIcon::hasSymbol(name)) << name.toStdString();
        const QImage img = SymbolIcon::render(name, 48, Qt::red);
        EXPECT_GT(opaquePixels(img), 20) << name.toStdString() << " draws nothing";
    }
    // SARVEL_ICON_SHEET=<png> keeps a contact sheet of the whole set for a look.
    if (const QString sheet = qEnvironmentVariable("SARVEL_ICON_SHEET"); !sheet.isEmpty()) {
        // Rounds the rows up, so 75 names take (75 + 9) / 10 = 8 rows; each 48 pixel symbol sits
        // in a 56 pixel cell with 4 to spare on every side.
        QImage out(10 * 56, int((names.size() + 9) / 10) * 56, QImage::Format_ARGB32_Premultiplied);
        out.fill(QColor(11, 11, 15));
        QPainter p(&out);
        for (int i = 0; i < names.size(); ++i)
            p.drawImage((i % 10) * 56 + 4, (i / 10) * 56 + 4, SymbolIcon::render(names[i], 48, Qt::white));
        p.end();
        out.save(sheet);
    }
    EXPECT_FALSE(SymbolIcon::hasSymbol("no.such.symbol"));
    EXPECT_FALSE(SymbolIcon::hasSymbol("../fonts/Doto-Black"));
    EXPECT_TRUE(SymbolIcon::render("no.such.symbol", 48, Qt::red).isNull());
}

TEST(SymbolIconTest, TintsInkAndKeepsCutOutsOpen)
{
    const QImage img = SymbolIcon::render("checkmark.circle.fill", 96, QColor(16, 185, 129));
    // The probe has to be fully covered: only at alpha 255 can the green channel be expected to
    // equal the tint's 185 exactly.
    const QRgb edge = img.pixel(48, 14); // on the filled disc
    EXPECT_EQ(qAlpha(edge), 255);
    EXPECT_EQ(qGreen(edge), 185);
    // The check mark itself is cut out of the disc.
    int holes = 0;
    for (int x = 30; x < 70; ++x)
        for (int y = 30; y < 70; ++y)
            if (qAlpha(img.pixel(x, y)) < 40)
                ++holes;
    EXPECT_GT(holes, 40);
}

TEST(DesktopAnimationSettingTest, ParsesPortalAndGsettingsReplies)
{
    EXPECT_EQ(DesktopAnimationSetting::parseValue(QVariant(false)), std::optional<bool>(false));
    // The portal's Read nests the value in one more variant.
    const QVariant nested = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(true)))));
    // Both variant layers must be unwrapped to reach the bool. Text is refused here even when it
    // reads "true"; only parseGsettings takes text, with or without the trailing newline.
    EXPECT_EQ(DesktopAnimationSetting::parseValue(nested), std::optional<bool>(true));
    EXPECT_EQ(DesktopAnimationSetting::parseValue(QVariant(QStringLiteral("true"))), std::nullopt);
    EXPECT_EQ(DesktopAnimationSetting::parseGsettings("false\n"), std::optional<bool>(false));
    EXPECT_EQ(DesktopAnimationSetting::parseGsettings("true"), std::optional<bool>(true));
    // An error message yields nullopt rather than false, so an unknown setting stays distinct from
    // one switched off.
    EXPECT_EQ(DesktopAnimationSetting::parseGsettings("No such key"), std::nullopt);
}

TEST(SignatureGlyphsTest, OutlinesAreCachedPerSizeAndText)
{
    const int before = SignatureGlyphs::cacheSize();
    const SignatureOutline &a = SignatureGlyphs::make(QStringLiteral("Ada?"), 30);
    const SignatureOutline &again = SignatureGlyphs::make(QStringLiteral("Ada?"), 30);
    // Equal addresses show that the second call returned the stored entry. `a` is read again after
    // size 60 is added, so entries must stay in place as the cache grows.
    EXPECT_EQ(&a, &again);
    SignatureGlyphs::make(QStringLiteral("Ada?"), 60);
    // Sizes 30 and 60 add one entry each and the repeat adds none; this holds only if neither was
    // cached before the test.
    EXPECT_EQ(SignatureGlyphs::cacheSize(), before + 2);
    EXPECT_FALSE(a.path.isEmpty());
    // The ink's top-left sits at the margin, and the size holds the ink plus margins.
    const QRectF ink = a.path.boundingRect();
    EXPECT_NEAR(ink.left(), 2.4, 1e-6);
    EXPECT_NEAR(ink.top(), 2.4, 1e-6);
    EXPECT_GE(a.size.width(), ink.right() + 2.4 - 1e-6);
    // Together with the check above, this allows rounding up by less than one unit.
    EXPECT_LT(a.size.width(), ink.right() + 2.4 + 1);
    // Blank titles draw nothing and measure twice the margin.
    EXPECT_EQ(SignatureGlyphs::make(QString(), 30).size, QSizeF(5, 5));
    // The margin does not simply scale with the size: 2.4 at size 30 would make 0.96 at 12, yet
    // the blank still measures 4 across.
    EXPECT_EQ(SignatureGlyphs::make(QStringLiteral("   "), 12).size, QSizeF(4, 4));
    EXPECT_TRUE(SignatureGlyphs::make(QStringLiteral("   "), 12).path.isEmpty());
}

TEST(BorderGlowImagesTest, MeshAndHaloDraw)
{
    const QImage mesh = BorderGlowLayer::meshImage({120, 40}, {Qt::red, Qt::green, Qt::blue});
    EXPECT_EQ(mesh.size(), QSize(120, 40));
    EXPECT_EQ(opaquePixels(mesh), 120 * 40);
    const QImage halo = BorderGlowLayer::haloImage({120, 40}, 20, QColor(200, 160, 255));
    // 120 + 2 × 40 = 200 wide and 40 + 2 × 40 = 120 high, so the button's top-left is at (40, 40)
    // in this image. Row 40 is its top edge, row 60 its middle, and row 30 lies 10 outside.
    EXPECT_EQ(halo.size(), QSize(200, 120)) << "the halo spills 40 points round the button";
    EXPECT_GT(qAlpha(halo.pixel(100, 40)), 0) << "lit along the top edge";
    EXPECT_EQ(qAlpha(halo.pixel(100, 60)), 0) << "nothing in the middle";
    EXPECT_GT(qAlpha(halo.pixel(100, 30)), 0) << "blurred beyond the edge";
}
