// The screen check itself: each fault it exists for is found in a scene that has it, and a
// scene built the design system's way passes clean.
#include "ScreenshotChecks.h"

// Each test hands a small QML scene to the loader, lets it settle and reads the list of faults
// that ScreenCheck finds from the window's content item down; an empty list is a pass. Scenes with
// a planted fault are matched by a piece of its message, while clean scenes must equal an empty
// list, so a false alarm fails the test as surely as a missed fault does.
class ScreenCheckTest : public ScreenshotTest
{
protected:
    ScreenCheckTest() : ScreenshotTest(nullptr, "SARVEL_SCREEN_CHECK_SHOT_DIR") {}

    // A text in `keys` that the scene does not show comes back as a fault of its own, beside those
    // of the drawing.
    QStringList faultsOf(const QByteArray &body, const QStringList &keys = {}, const ScreenCheckOptions &options = {})
    {
        load(body, {600, 400}, kPageBackground, "import QtQuick.Controls\n");
        // A scene that fails to load has to return a fault: an empty list would let a QML mistake
        // pass as a clean screen.
        if (!window)
            return {QStringLiteral("scene did not load")};
        settleFor(50);
        return ScreenCheck::faults(window->contentItem(), keys, options);
    }
};

TEST_F(ScreenCheckTest, FindsEachFaultItExistsFor)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        // Looked for anywhere in the joined messages, so a scene may raise other faults besides
        // this one.
        const char *expected;
    };
    // The sizes make the faults: the red rectangle runs from x 150 to 270 in a card 200 wide.
    const Case cases[] = {
        {"a stock button", "Button { text: 'Go' }", "stock background"},
        {"a stock slider", "Slider { width: 200 }", "stock"},
        {"a line cut by its clip",
         "Item { width: 60; height: 20; clip: true; Text { width: 60; text: 'A much longer line than fits' } }",
         "text wider than its box"},
        {"wrapped lines cut by their clip",
         "Text { width: 80; height: 16; clip: true; wrapMode: Text.Wrap; text: 'Two words and many more words' }", "text cut"},
        {"a child outside its card",
         "ObsidianCard { x: 20; y: 20; width: 200; height: 100; Rectangle { x: 150; width: 120; height: 20; color: 'red' } }",
         "outside its card"},
        {"an empty delegate label", "Column { Repeater { model: 2; Text { width: 100; height: 16; text: '' } } }",
         "empty label in a delegate"},
    };
    for (const Case &c : cases) {
        const QStringList found = faultsOf(c.body);
        // EXPECT, not ASSERT, so one missed fault does not hide the cases after it.
        EXPECT_TRUE(found.join('\n').contains(QLatin1String(c.expected))) << c.what << ": " << qPrintable(found.join('\n'));
    }
}

// A view that draws a card with a Rectangle's radius fails the screen; its twin in the card
// shape passes.
TEST_F(ScreenCheckTest, FindsAViewsCircularCorners)
{
    // The shapes live in QML files of their own because the fault is reported against the file
    // that draws it; the same rectangle written inline passes below.
    const QByteArray planted = "import \"file://" SARVEL_SOURCE_DIR "/tests/ui/planted\"\nimport QtQuick.Controls\n";
    const auto faultsOfPlanted = [&](const QByteArray &body) {
        load(body, {600, 400}, kPageBackground, planted);
        settleFor(50);
        return window ? ScreenCheck::faults(window->contentItem(), {}) : QStringList{QStringLiteral("scene did not load")};
    };
    const QStringList found = faultsOfPlanted("PlantedCircularCorner { x: 20; y: 20 }");
    // Must stop here on a wrong count, since `first()` needs a non-empty list.
    ASSERT_EQ(found.size(), 1) << qPrintable(found.join('\n'));
    EXPECT_TRUE(found.first().startsWith(QLatin1String("circular corners of radius 16")) &&
                found.first().contains(QLatin1String("(PlantedCircularCorner.qml)")))
        << qPrintable(found.first());
    EXPECT_EQ(faultsOfPlanted("PlantedContinuousCorner { x: 20; y: 20 }"), QStringList());
    // The test's own scene draws what it likes.
    EXPECT_EQ(faultsOfPlanted("Rectangle { width: 120; height: 80; radius: 16 }"), QStringList());
}

TEST_F(ScreenCheckTest, PassesAViewBuiltOurWayAndFindsMissingTexts)
{
    // The column ends at 16 + 268 = 284, inside the card's 300, and the button brings its own
    // background, so it is not stock.
    const QByteArray body =
        "ObsidianCard { x: 20; y: 20; width: 300; height: 160\n"
        "  Column { x: 16; y: 16; width: 268\n"
        "    Text { width: parent.width; text: 'Start a focus session'; color: 'white' }\n"
        "    Text { objectName: 'longTitle'; width: 80; elide: Text.ElideRight; text: 'A long assignment title'; color: 'white' }\n"
        "    Button { text: 'Go'; background: Rectangle { color: '#222' } }\n"
        "    Repeater { model: ['One', 'Two']; Text { required property string modelData; text: modelData; color: 'white' } }\n"
        "  }\n"
        "}";
    EXPECT_EQ(faultsOf(body, {"Start a focus session", "Two"}), QStringList());
    // Exact equality also shows that the missing text is the only fault.
    EXPECT_EQ(faultsOf(body, {"Cancel"}), QStringList{"key text not shown: \"Cancel\""});
    // Selectable rich prose counts as shown by what it reads, not by its markup.
    EXPECT_EQ(faultsOf("TextEdit { width: 300; readOnly: true; textFormat: TextEdit.RichText; text: '<b>Lab</b> is due &amp; soon' }",
                       {"Lab is due & soon"}),
              QStringList());
    // Declared eliding is the view's to choose, unless the screen must show the text whole.
    ScreenCheckOptions whole;
    // Items are named by `objectName`; the same title, elided at 80 wide, passed above without
    // this option.
    whole.mustShowWhole = {"longTitle"};
    EXPECT_TRUE(faultsOf(body, {}, whole).join('\n').contains("must show whole"));
}

TEST_F(ScreenCheckTest, OptionsLetTheViewDeclareWhatItMeans)
{
    ScreenCheckOptions options;
    options.mayBeStock = {"plain"};
    // The badge reaches x 210 in a card 200 wide and starts 8 above it, so it does overflow.
    options.mayOverflow = {"badge"};
    EXPECT_EQ(faultsOf("ObsidianCard { x: 20; y: 20; width: 200; height: 100\n"
                       "  Rectangle { objectName: 'badge'; x: 190; y: -8; width: 20; height: 20 }\n"
                       "}\n"
                       "Button { objectName: 'plain'; y: 200; text: 'Go' }",
                       {}, options),
              QStringList());
}
