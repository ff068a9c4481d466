// The page walk's check itself: each fault it exists for is found in a scene that has it (a
// planted view among them), and what a student does not see, or sees as meant, passes.
#include "LayoutCheck.h"
#include "ScreenshotChecks.h"

class LayoutCheckTest : public ScreenshotTest
{
protected:
    LayoutCheckTest() : ScreenshotTest(nullptr, "SARVEL_SCREEN_CHECK_SHOT_DIR") {}

    QStringList faultsOf(const QByteArray &body, const LayoutCheckOptions &options = {})
    {
        load(body, {600, 400}, kPageBackground,
             "import QtQuick.Controls\nimport \"file://" SARVEL_SOURCE_DIR "/tests/ui/planted\"\n");
        if (!window)
            return {QStringLiteral("scene did not load")};
        settleFor(50);
        return LayoutCheck::faults(window->contentItem(), options);
    }
};

// A planted view lays two buttons out from either edge of a card's row: wide, they stand apart;
// as narrow as a card at the window's smallest size, the right one covers the left one.
TEST_F(LayoutCheckTest, APlantedOverlapFailsTheCheck)
{
    const QStringList narrow = faultsOf("PlantedOverlap { x: 20; y: 20; width: 360 }");
    ASSERT_EQ(narrow.size(), 1) << qPrintable(narrow.join('\n'));
    EXPECT_TRUE(narrow.first().startsWith("controls overlap: ")) << qPrintable(narrow.first());
    EXPECT_TRUE(narrow.first().contains("'plantedLeft'") && narrow.first().contains("'plantedRight'"))
        << qPrintable(narrow.first());

    EXPECT_EQ(faultsOf("PlantedOverlap { x: 20; y: 20; width: 500 }"), QStringList());
}

TEST_F(LayoutCheckTest, FindsEachFaultItExistsFor)
{
    const struct
    {
        const char *what;
        QByteArray body;
        const char *expected;
    } cases[] = {
        {"two buttons over each other",
         "PlainButton { x: 10; y: 10; width: 100; height: 30 }\n"
         "PlainButton { x: 80; y: 20; width: 100; height: 30 }",
         "controls overlap"},
        {"a field under a button",
         "TextInput { x: 10; y: 10; width: 200; height: 30 }\n"
         "PlainButton { x: 150; y: 10; width: 100; height: 30 }",
         "controls overlap"},
        {"a button under a click area drawn over it",
         "Item { width: 400; height: 60\n"
         "  PlainButton { x: 300; y: 10; width: 80; height: 30 }\n"
         "  MouseArea { anchors.fill: parent } }",
         "controls overlap"},
        {"a button's foot past the window's", "PlainButton { x: 10; y: 380; width: 100; height: 30 }", "control outside the window"},
        {"a check box past the window's right edge", "CheckBox { x: 560; y: 10; width: 80; height: 30; text: 'x' }",
         "control outside the window"},
        {"a line under a clip narrower than it",
         "Item { width: 60; height: 30; clip: true; Text { text: 'A much longer line than fits'; color: 'white' } }",
         "text cut by a clipping"},
        {"a line below the window's foot", "Text { y: 395; text: 'Cancel'; color: 'white' }", "text outside the window"},
        {"lines cut where nothing lets them elide",
         "Text { width: 80; height: 16; clip: true; wrapMode: Text.Wrap; text: 'Start 25 min focus and more words' }", "text cut"},
        {"a piece of a card outside it",
         "ObsidianCard { x: 20; y: 20; width: 200; height: 100; PlainButton { x: 150; y: 60; width: 80; height: 30 } }",
         "outside its card"},
        {"two buttons in a scrolled list over each other",
         "Flickable { width: 300; height: 200; contentHeight: 600; contentY: 100\n"
         "  PlainButton { y: 150; width: 100; height: 30 }\n"
         "  PlainButton { x: 50; y: 160; width: 100; height: 30 } }",
         "controls overlap"},
    };
    for (const auto &c : cases) {
        const QStringList found = faultsOf(c.body);
        EXPECT_TRUE(found.join('\n').contains(QLatin1String(c.expected))) << c.what << ": " << qPrintable(found.join('\n'));
    }
}

// What a student does not see is not judged, and a control standing on the surface that opens
// it, or inside another control, is part of it.
TEST_F(LayoutCheckTest, PassesWhatIsNotSeenOrMeant)
{
    const struct
    {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"a hidden button", "PlainButton { width: 100; height: 30 }\nPlainButton { x: 50; width: 100; height: 30; visible: false }"},
        {"a button faded out",
         "PlainButton { width: 100; height: 30 }\nItem { opacity: 0; PlainButton { x: 50; width: 100; height: 30 } }"},
        {"a button clipped away",
         "PlainButton { width: 100; height: 30 }\n"
         "Item { x: 50; width: 100; height: 30; clip: true; PlainButton { y: 40; width: 100; height: 30 } }"},
        {"buttons and lines scrolled out of a viewport and past the window",
         "Flickable { y: 100; width: 300; height: 280; contentHeight: 2000; clip: true\n"
         "  PlainButton { y: 260; width: 100; height: 30 }\n"
         "  Text { y: 270; x: 120; text: 'Half scrolled out'; color: 'white' }\n"
         "  PlainButton { y: 600; width: 100; height: 30 }\n"
         "  PlainButton { x: 40; y: 610; width: 100; height: 30 } }"},
        {"a button on a row that opens when clicked",
         "Item { width: 400; height: 60\n"
         "  MouseArea { anchors.fill: parent }\n"
         "  PlainButton { x: 300; y: 10; width: 80; height: 30 } }"},
        {"a button that only shows a hand over another",
         "PlainButton { width: 100; height: 30 }\n"
         "MouseArea { x: 50; width: 100; height: 30; acceptedButtons: Qt.NoButton }"},
        {"a button on a drag strip that lets presses through",
         "Item { width: 600; height: 40; TapHandler {} DragHandler { target: null } }\n"
         "PlainButton { x: 300; y: 20; width: 80; height: 30 }"},
        {"a button inside a button", "PlainButton { width: 200; height: 40; PlainButton { x: 150; width: 40; height: 40 } }"},
        {"a wide box whose line is short, under a clip",
         "Item { width: 100; height: 30; clip: true; Text { width: 300; text: 'Short'; color: 'white' } }"},
        {"edges that touch", "PlainButton { width: 100; height: 30 }\nPlainButton { x: 99; width: 100; height: 30 }"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(faultsOf(c.body), QStringList()) << c.what;

    // Flags the page stacks on purpose may lie over each other.
    LayoutCheckOptions stacked;
    stacked.mayOverlap = {"flag"};
    EXPECT_EQ(faultsOf("PlainButton { objectName: 'flag'; width: 100; height: 30 }\n"
                       "PlainButton { objectName: 'flag'; y: 10; width: 100; height: 30 }",
                       stacked),
              QStringList());
}
