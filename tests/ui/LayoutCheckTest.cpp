// The page walk's check itself: each fault it exists for is found in a scene that has it (a
// planted view for each class), and what a student does not see, or sees as meant, passes.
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

// A planted form cuts the foot of its last row's time field, taller than the row; the row as tall
// as its field keeps it whole.
TEST_F(LayoutCheckTest, APlantedCutControlFailsTheCheck)
{
    const QStringList cut = faultsOf("PlantedCutControl { x: 20; y: 20 }");
    ASSERT_EQ(cut.size(), 1) << qPrintable(cut.join('\n'));
    EXPECT_TRUE(cut.first().startsWith("control cut by the end of its scrolling")) << qPrintable(cut.first());
    EXPECT_TRUE(cut.first().contains("'plantedTime'")) << qPrintable(cut.first());

    EXPECT_EQ(faultsOf("PlantedCutControl { x: 20; y: 20; rowAsTallAsField: true }"), QStringList());
}

// A planted page that scrolls holds a panel whose forty messages scroll inside it; as a plain
// column of every message, the page alone scrolls.
TEST_F(LayoutCheckTest, APlantedListScrollingInsideAScrollingPageFailsTheCheck)
{
    const QStringList inner = faultsOf("PlantedInnerScroll { x: 20; y: 20 }");
    ASSERT_EQ(inner.size(), 1) << qPrintable(inner.join('\n'));
    EXPECT_TRUE(inner.first().startsWith("a list that scrolls inside a page that scrolls: ")) << qPrintable(inner.first());
    EXPECT_TRUE(inner.first().contains("'plantedMessages'")) << qPrintable(inner.first());

    EXPECT_EQ(faultsOf("PlantedInnerScroll { x: 20; y: 20; plainColumn: true }"), QStringList());
    // A list a view asks to scroll on its own passes by name.
    LayoutCheckOptions meant;
    meant.mayScrollInside = {"plantedMessages"};
    EXPECT_EQ(faultsOf("PlantedInnerScroll { x: 20; y: 20 }", meant), QStringList());
}

// A planted question centred in a panel as tall as a long table opens far below the window's
// foot; opened in the middle of the window it is seen whole.
TEST_F(LayoutCheckTest, APlantedQuestionOutOfViewFailsTheCheck)
{
    const QStringList away = faultsOf("PlantedQuestionOutOfView {}");
    ASSERT_EQ(away.size(), 1) << qPrintable(away.join('\n'));
    EXPECT_TRUE(away.first().startsWith("opens out of view: ")) << qPrintable(away.first());

    EXPECT_EQ(faultsOf("PlantedQuestionOutOfView { opensInWindow: true }"), QStringList());
}

// A planted sidebar's divider and fill run from the window's top through a menu title of the
// title strip; started at the strip's foot they cross nothing.
TEST_F(LayoutCheckTest, APlantedLineThroughTheTitleStripFailsTheCheck)
{
    const QStringList crossed = faultsOf("PlantedStripCrossing {}");
    ASSERT_EQ(crossed.size(), 2) << qPrintable(crossed.join('\n'));
    for (const QString &fault : crossed) {
        EXPECT_TRUE(fault.startsWith("crosses the window's title strip: ")) << qPrintable(fault);
        EXPECT_TRUE(fault.contains("'windowMenu-Focus'")) << qPrintable(fault);
    }

    EXPECT_EQ(faultsOf("PlantedStripCrossing { belowTheStrip: true }"), QStringList());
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
        {"a button under a clip shorter than it",
         "Item { width: 200; height: 20; clip: true; PlainButton { width: 100; height: 30 } }", "control cut by a clipping"},
        {"a button past the end of what its list scrolls to",
         "Flickable { width: 300; height: 100; contentHeight: 100; clip: true\n"
         "  PlainButton { y: 80; width: 100; height: 30 } }",
         "control cut by the end of its scrolling"},
        {"a sheet taller than the window",
         "Popup { visible: true; width: 200; height: 600; padding: 0; background: Item {} }", "taller than the window"},
        {"a sheet half past the window's foot",
         "Popup { visible: true; y: 300; width: 200; height: 200; padding: 0; background: Item {} }", "opens out of view"},
        {"a dialog scrolled half out of its page",
         "Flickable { width: 300; height: 200; contentHeight: 800; clip: true\n"
         "  Item { y: 150; width: 200; height: 120; Accessible.role: Accessible.Dialog } }",
         "opens out of view"},
        {"a line through a window button",
         "Rectangle { x: 25; width: 1; height: 300; color: 'white' }\n"
         "PlainButton { objectName: 'windowButton-close'; x: 20; y: 16; width: 12; height: 12 }",
         "crosses the window's title strip"},
        {"a card over a menu title",
         "PlainButton { objectName: 'windowMenu-File'; x: 90; y: 9; width: 40; height: 26 }\n"
         "ObsidianCard { x: 100; y: 20; width: 200; height: 100 }",
         "crosses the window's title strip"},
        {"a button over a window button", "PlainButton { objectName: 'windowButton-zoom'; x: 60; y: 16; width: 12; height: 12 }\n"
         "PlainButton { x: 50; y: 10; width: 100; height: 30 }",
         "controls overlap"},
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
        {"a button half scrolled under its list's edge",
         "Flickable { width: 300; height: 100; contentHeight: 400; contentY: 20; clip: true\n"
         "  PlainButton { y: 80; width: 100; height: 30 } }"},
        {"a strip that scrolls sideways inside a page that scrolls",
         "Flickable { width: 300; height: 200; contentHeight: 600; clip: true\n"
         "  Flickable { width: 300; height: 40; contentWidth: 900; contentHeight: 40; clip: true } }"},
        {"a list as tall as its rows inside a page that scrolls",
         "Flickable { width: 300; height: 200; contentHeight: 600; clip: true\n"
         "  ListView { width: 300; height: contentHeight; interactive: false; model: 30\n"
         "    delegate: Item { width: 300; height: 20 } } }"},
        {"a list that scrolls in a panel that does not",
         "ListView { width: 300; height: 100; clip: true; model: 30; delegate: Item { width: 300; height: 20 } }"},
        {"a sheet in the middle of the window",
         "Popup { visible: true; x: 100; y: 50; width: 300; height: 200; padding: 0; background: Item {} }"},
        {"a background beneath a menu title and a window button",
         "Rectangle { width: 600; height: 400; color: '#101014' }\n"
         "PlainButton { objectName: 'windowButton-close'; x: 20; y: 16; width: 12; height: 12 }\n"
         "PlainButton { objectName: 'windowMenu-File'; x: 90; y: 9; width: 40; height: 26 }"},
        {"a page below the title strip",
         "PlainButton { objectName: 'windowMenu-File'; x: 90; y: 9; width: 40; height: 26 }\n"
         "ObsidianCard { x: 100; y: 44; width: 200; height: 100 }"},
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
