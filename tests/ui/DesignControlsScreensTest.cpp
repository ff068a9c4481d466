// The design system's pressable controls on a real X server, with the screen reader's side of Qt
// switched on: Tab reaches each of them once and a click takes no focus, Space, Return and Enter
// press the buttons, Space ticks a check box while Return and Enter go on to the default action
// of what holds it, a screen reader reads their name, role and state (a disabled button as
// unavailable) and presses them exactly once, the keyboard ring shows on focus, and a press never
// breaks the owner's binding of what they show.
// Run by the "design_effects_xvfb" test; skipped in the plain offscreen run.
#include "ScreenshotChecks.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

// One of each kind, each owned the way the app owns them: the owner counts what was asked and
// flips or sets the value the control shows.
constexpr char kControls[] = R"(
    property int plainClicks: 0
    property int quietClicks: 0
    property int glowClicks: 0
    property bool switchValue: false
    property bool agreed: false
    property int method: 0
    property int defaultActions: 0
    Column {
        x: 40; y: 40
        spacing: 24
        // The default action of what holds the controls.
        Keys.onReturnPressed: defaultActions++
        Keys.onEnterPressed: defaultActions++
        PlainButton {
            objectName: "plain"
            accessibleName: "Export accounts"
            onClicked: plainClicks++
            Rectangle {
                implicitWidth: 160; implicitHeight: 32; radius: 8; color: "#2a2a33"
                Text { anchors.centerIn: parent; text: "Export accounts"; color: "white" }
            }
        }
        QuietAction { objectName: "quiet"; text: "Back"; symbol: "chevron.left"; onClicked: quietClicks++ }
        BorderGlowButton {
            objectName: "glow"; accent: "#8b5cf6"
            onClicked: glowClicks++
            Text { leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9; text: "Start focus"; color: "white" }
        }
        GlassSwitch { objectName: "switch"; text: "Adaptive time"; checked: switchValue; onToggled: switchValue = !switchValue }
        AgreementCheckbox {
            objectName: "agree"; width: 360
            label: "I agree to the <a href=\"sarvel-legal:terms\">Terms</a>"
            accessibleText: "I agree to the Terms"
            checked: agreed
            onToggled: agreed = !agreed
        }
        SegmentedPicker {
            objectName: "picker"; width: 360
            Accessible.name: "Link with"
            labels: ["Access token", "Calendar feed", "Google Classroom"]
            currentIndex: method
            onPicked: (index) => method = index
        }
    }
)";

class DesignControlsScreens : public ScreenshotTest
{
protected:
    DesignControlsScreens() : ScreenshotTest("SARVEL_DESIGN_EFFECT_SHOTS", "SARVEL_DESIGN_SHOT_DIR") { shotSettleMs = 200; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        shareSession();
        // As an assistive technology would find it: on before the controls are made.
        QAccessible::setActive(true);
        load(kControls, {520, 480});
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->contentItem()->forceActiveFocus();
    }
    void TearDown() override
    {
        if (running())
            QAccessible::setActive(false);
        ScreenshotTest::TearDown();
    }

    int count(const char *name) const { return window->property(name).toInt(); }
    QString focused() const
    {
        QQuickItem *item = window->activeFocusItem();
        return item ? item->objectName() : QString();
    }
    void key(Qt::Key k) { QTest::keyClick(window.get(), k); }
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    static double brightness(const QImage &shot, const QRect &area)
    {
        const QRect r = area.intersected(shot.rect());
        double sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                sum += qGray(shot.pixel(x, y));
        return r.isEmpty() ? 0 : sum / (r.width() * r.height());
    }
    QQuickItem *tick() const { return named("agree")->findChild<QQuickItem *>(QStringLiteral("checkboxTick")); }
};

TEST_F(DesignControlsScreens, TabReachesEachControlOnceAndAClickTakesNoFocus)
{
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        order << focused();
    }
    EXPECT_EQ(order, (QStringList{"plain", "quiet", "glow", "switch", "checkboxTick", "picker"}));

    // Clicks press the controls where they stand and leave the focus on the picker.
    for (const char *name : {"plain", "quiet", "glow"})
        click(named(name));
    EXPECT_EQ(count("plainClicks"), 1);
    EXPECT_EQ(count("quietClicks"), 1);
    EXPECT_EQ(count("glowClicks"), 1);
    click(tick());
    EXPECT_TRUE(window->property("agreed").toBool());
    // The switch takes the pointer on its track only, not on its label's words.
    QQuickItem *sw = named("switch");
    const auto at = [&](double x) { return sw->mapToScene(QPointF(x, sw->height() / 2)).toPoint(); };
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(6));
    EXPECT_FALSE(window->property("switchValue").toBool()) << "a click on the label flipped the switch";
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(sw->width() - 10));
    EXPECT_TRUE(window->property("switchValue").toBool());
    EXPECT_EQ(focused(), QStringLiteral("picker"));
}

TEST_F(DesignControlsScreens, SpaceReturnAndEnterPressEachKind)
{
    struct Case {
        const char *name;
        const char *counter;
    };
    for (const Case c : {Case{"plain", "plainClicks"}, Case{"quiet", "quietClicks"}, Case{"glow", "glowClicks"}}) {
        SCOPED_TRACE(c.name);
        named(c.name)->forceActiveFocus(Qt::TabFocusReason);
        for (const Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            key(k);
        EXPECT_EQ(count(c.counter), 3);
    }
    EXPECT_EQ(count("defaultActions"), 0) << "a button's Return went on past it";

    // The switch and the box: Space asks their owner, which flips the value they show; Return
    // and Enter leave it and press the default action of what holds them.
    struct Box
    {
        QQuickItem *item;
        const char *value;
    };
    for (const Box b : {Box{named("switch"), "switchValue"}, Box{tick(), "agreed"}}) {
        SCOPED_TRACE(b.value);
        window->setProperty("defaultActions", 0);
        b.item->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        EXPECT_TRUE(window->property(b.value).toBool());
        EXPECT_TRUE(b.item->property("checked").toBool());
        key(Qt::Key_Return);
        key(Qt::Key_Enter);
        EXPECT_TRUE(b.item->property("checked").toBool()) << "Return or Enter ticked the box";
        EXPECT_EQ(count("defaultActions"), 2) << "Return and Enter did not reach the default action";
        key(Qt::Key_Space);
        EXPECT_FALSE(b.item->property("checked").toBool());
        // The owner changes its value on its own: the control still follows after the presses.
        window->setProperty(b.value, true);
        EXPECT_TRUE(b.item->property("checked").toBool()) << "a press broke the owner's binding";
    }

    // The picker asks for the neighbour and stops at the ends.
    named("picker")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(count("method"), 2);
    key(Qt::Key_Left);
    EXPECT_EQ(named("picker")->property("currentIndex").toInt(), 1);
}

TEST_F(DesignControlsScreens, AScreenReaderReadsAndPressesEachKindOnce)
{
    struct Case {
        QQuickItem *item;
        QAccessible::Role role;
        QString name;
    };
    const QList<Case> cases{
        {named("plain"), QAccessible::Button, "Export accounts"},
        {named("quiet"), QAccessible::Button, "Back"},
        {named("glow"), QAccessible::Button, "Start focus"},
        {named("switch"), QAccessible::CheckBox, "Adaptive time"},
        {tick(), QAccessible::CheckBox, "I agree to the Terms"},
        {named("picker"), QAccessible::PageTabList, "Link with"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.item);
        SCOPED_TRACE(c.item->objectName().toStdString());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(c.item);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), c.role);
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        EXPECT_TRUE(face->state().focusable);
        EXPECT_FALSE(face->state().disabled);
    }

    // Pressed through the accessibility interface, each control acts exactly once.
    auto press = [](QQuickItem *item) {
        QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(item)->actionInterface();
        ASSERT_TRUE(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
    };
    press(named("plain"));
    press(named("quiet"));
    press(named("glow"));
    EXPECT_EQ(count("plainClicks"), 1);
    EXPECT_EQ(count("quietClicks"), 1);
    EXPECT_EQ(count("glowClicks"), 1);
    press(named("switch"));
    EXPECT_TRUE(window->property("switchValue").toBool());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(named("switch"))->state().checked);
    press(tick());
    EXPECT_TRUE(window->property("agreed").toBool());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(tick())->state().checked);

    // A disabled button reads as unavailable and does nothing when pressed; enabled again, it
    // reads as available. (A disabled check box does nothing either, but Qt Quick 6.4 tells it as
    // enabled.)
    for (const char *name : {"plain", "quiet", "glow"}) {
        named(name)->setEnabled(false);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(named(name))->state().disabled) << name;
    }
    press(named("plain"));
    EXPECT_EQ(count("plainClicks"), 1);
    named("switch")->setEnabled(false);
    press(named("switch"));
    EXPECT_TRUE(window->property("switchValue").toBool());
    named("plain")->setEnabled(true);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(named("plain"))->state().disabled);

    // Inside a layer faded out to nothing, a control is unseen, as a hidden one is.
    QQuickItem *layer = named("plain")->parentItem();
    ASSERT_TRUE(layer);
    const qreal was = layer->opacity();
    layer->setOpacity(0);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(named("plain"))->state().invisible);
    layer->setOpacity(was);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(named("plain"))->state().invisible);
}

TEST_F(DesignControlsScreens, TheRingShowsOnKeyboardFocusOnly)
{
    // A band just outside the button, where only the ring draws.
    QQuickItem *plain = named("plain");
    const QRect around = plain->mapRectToScene(QRectF(-3, -3, plain->width() + 6, 2)).toAlignedRect();
    auto lit = [&](const QString &shot) { return brightness(shoot(shot), around); };

    const double rest = lit(QStringLiteral("controls-rest"));
    click(plain);
    EXPECT_NEAR(lit(QStringLiteral("controls-clicked")), rest, 1.0) << "a click drew the ring";
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("plain"));
    EXPECT_GT(lit(QStringLiteral("controls-focused")), rest + 20) << "no ring on keyboard focus";
    checkScreen({"Export accounts", "Back", "Start focus", "Adaptive time", "Access token", "Calendar feed",
                 "Google Classroom"});
}

} // namespace
