/*
 * Checks the link between the app and a web component: props go in as JSON, pointer positions as
 * script calls, and the page answers with messages. Scripts are collected in a list instead of
 * being run, and time is moved by hand, so both the text and the moment of a call can be checked.
 * The page is shown on "ready", on a load failure or a while after loading finished, whichever
 * comes first, and this also releases the gate it is attached to.
 */
#include "web/ReactBitsCoordinator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// The "&&" guard makes the call do nothing in a page that has not defined the function.
const QString kPointerOutside = QStringLiteral("window.__sarvelPointer && window.__sarvelPointer(0, 0, false)");

struct Host : ::testing::Test
{
    ManualWebScheduler time;
    QStringList scripts;
    // The script callback and the clock belong to the fixture and are declared first, so they
    // outlive the coordinator.
    ReactBitsCoordinator coordinator{[this](const QString &s) { scripts << s; }, &time};

    QStringList pointerCalls() const { return scripts.filter(QStringLiteral("__sarvelPointer(")); }
    QStringList propCalls() const { return scripts.filter(QStringLiteral("updateProps(")); }
};

TEST_F(Host, StartScriptCarriesSortedPropsAndFirstEqualUpdateSendsNothing)
{
    QVariantMap props{{"value", "a/b"}, {"label", "Reason"}, {"items", "[\"x\"]"}};
    // Sorted keys give equal props equal text, which is what lets an update be compared with the
    // last one. The slash is written as "\/".
    EXPECT_EQ(coordinator.startScript(props), R"(window.__initialProps = {"items":"[\"x\"]","label":"Reason","value":"a\/b"};)");
    coordinator.update(PointerForwarding::off(), props);
    EXPECT_TRUE(scripts.isEmpty());
}

TEST_F(Host, EqualDictionariesInAnyInsertionOrderSendNoUpdate)
{
    QVariantMap first;
    first.insert("zeta", "1");
    first.insert("alpha", "2");
    coordinator.startScript(first);
    QVariantMap second;
    second.insert("alpha", "2");
    second.insert("zeta", "1");
    coordinator.update(PointerForwarding::off(), second);
    EXPECT_TRUE(scripts.isEmpty());

    second.insert("alpha", "3");
    coordinator.update(PointerForwarding::off(), second);
    // Repeated on purpose: the change to "3" is sent once, and the same props again send nothing.
    coordinator.update(PointerForwarding::off(), second);
    EXPECT_EQ(propCalls(), QStringList{R"(window.updateProps && window.updateProps({"alpha":"3","zeta":"1"}))"});
}

TEST_F(Host, UnserialisablePropsAreSentAsEmptyObject)
{
    // A nested map is not a value that can be sent, so the whole object becomes empty and the
    // script stays valid.
    QVariantMap bad{{"nested", QVariantMap{{"a", "b"}}}};
    EXPECT_EQ(coordinator.startScript(bad), "window.__initialProps = {};");
}

TEST_F(Host, PointerModeChanges)
{
    coordinator.startScript({});
    coordinator.update(PointerForwarding::outside(), {});
    EXPECT_EQ(scripts, QStringList{kPointerOutside});
    scripts.clear();

    coordinator.update(PointerForwarding::outside(), {}); // unchanged: nothing
    // Whole numbers keep a decimal, so 120 is written as 120.0.
    coordinator.update(PointerForwarding::at({120, 7.25}), {});
    EXPECT_EQ(scripts, QStringList{"window.__sarvelPointer && window.__sarvelPointer(120.0, 7.25, true)"});
    scripts.clear();

    coordinator.update(PointerForwarding::off(), {}); // at -> off sends nothing
    EXPECT_TRUE(scripts.isEmpty());
    coordinator.update(PointerForwarding::outside(), {});
    // Going outside has already told the page, so switching off adds no second call.
    coordinator.update(PointerForwarding::off(), {});
    EXPECT_EQ(scripts, QStringList{kPointerOutside});
}

TEST_F(Host, ThreePointsWithinAFrameGiveOneTrailingCallWithTheThird)
{
    coordinator.forward({1, 1});
    ASSERT_EQ(pointerCalls().size(), 1); // the first point goes at once
    time.advance(0.004);
    coordinator.forward({2, 2});
    time.advance(0.004);
    coordinator.forward({3, 3});
    time.advance(0.004);
    // This point replaces the held {2, 2} and {3, 3}; only the latest is kept. The flush was set
    // by the first held point at 0.004 s and is due at 0.004 + 1/60 = 0.02067 s, so the checks at
    // 0.0206 s and 0.0208 s fall either side of it.
    coordinator.forward({4.5, 4});
    EXPECT_EQ(pointerCalls().size(), 1);
    time.advance(0.0086);
    EXPECT_EQ(pointerCalls().size(), 1); // not yet 1/60 s after the first held point arrived
    time.advance(0.0002);
    ASSERT_EQ(pointerCalls().size(), 2);
    EXPECT_EQ(pointerCalls().last(), "window.__sarvelPointer && window.__sarvelPointer(4.5, 4.0, true)");
    time.advance(1);
    EXPECT_EQ(pointerCalls().size(), 2);
}

TEST_F(Host, GoingOutsideWhileAFlushIsScheduledDropsTheHeldPoint)
{
    coordinator.update(PointerForwarding::at({1, 1}), {});
    time.advance(0.005);
    coordinator.update(PointerForwarding::at({2, 2}), {});
    // Leaving is sent at once and discards {2, 2}. If that point were flushed afterwards, the page
    // would believe the pointer was still inside.
    coordinator.update(PointerForwarding::outside(), {});
    time.advance(0.1);
    EXPECT_EQ(pointerCalls().size(), 2);
    EXPECT_EQ(pointerCalls().last(), kPointerOutside);
}

TEST_F(Host, ReadyRevealsOnceAndReleasesTheGate)
{
    AssetLoadGate gate(&time);
    coordinator.startScript({});
    // Attaching registers with the gate. It comes before begin so that the gate already has
    // something to wait for.
    coordinator.attachGate(&gate);
    gate.begin();
    ASSERT_EQ(gate.pendingCount(), 1);
    QSignalSpy reveal(&coordinator, &ReactBitsCoordinator::revealRequested);
    QSignalSpy messages(&coordinator, &ReactBitsCoordinator::messageReceived);

    // The finish only schedules a reveal; the "ready" after it reveals at once.
    coordinator.navigationFinished();
    coordinator.receiveMessage(QStringLiteral("ready"));
    EXPECT_EQ(reveal.count(), 1);
    EXPECT_EQ(gate.pendingCount(), 0);
    time.advance(0.081);
    EXPECT_TRUE(gate.isRevealed());
    time.advance(1); // the delayed reveal after the finish does nothing more
    coordinator.receiveMessage(QStringLiteral("ready"));
    EXPECT_EQ(reveal.count(), 1);
    // "ready" is used up here and is not passed on to the owner, not even the second time.
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(Host, PageThatNeverSaysReadyIsShownAfterTheFinish)
{
    QSignalSpy reveal(&coordinator, &ReactBitsCoordinator::revealRequested);
    coordinator.navigationFinished();
    // The delay after the finish is 0.4 s: nothing at 0.39 s, shown by 0.41 s.
    time.advance(0.39);
    EXPECT_EQ(reveal.count(), 0);
    time.advance(0.02);
    EXPECT_EQ(reveal.count(), 1);
}

TEST_F(Host, AnyLoadFailureRevealsAndReleasesTheGate)
{
    AssetLoadGate gate(&time);
    coordinator.attachGate(&gate);
    QSignalSpy reveal(&coordinator, &ReactBitsCoordinator::revealRequested);
    // A failure does not wait for the delay: no time passes before the checks.
    coordinator.navigationFailed();
    EXPECT_EQ(reveal.count(), 1);
    EXPECT_EQ(gate.pendingCount(), 0);
}

TEST_F(Host, PropsChangedBeforeTheRevealAreResentThenButNotAChangeBack)
{
    const QVariantMap initial{{"text", "25:00"}};
    coordinator.startScript(initial);
    coordinator.update(PointerForwarding::off(), {{"text", "24:59"}});
    scripts.clear();
    // The page may have missed updates sent while it was loading, so at the reveal the current
    // props are compared with those of the start script and sent again if they differ. The start
    // text itself stays as it was.
    coordinator.receiveMessage(QStringLiteral("ready"));
    EXPECT_EQ(scripts, QStringList{R"(window.updateProps && window.updateProps({"text":"24:59"}))"});
    EXPECT_EQ(coordinator.loadedJSON(), R"({"text":"25:00"})");

    // A second coordinator is needed because the first one is already revealed. Here the props are
    // back at their starting value, so the page already has them and nothing is sent.
    ManualWebScheduler time2;
    QStringList scripts2;
    ReactBitsCoordinator back([&](const QString &s) { scripts2 << s; }, &time2);
    back.startScript(initial);
    back.update(PointerForwarding::off(), {{"text", "24:59"}});
    back.update(PointerForwarding::off(), initial);
    scripts2.clear();
    back.receiveMessage(QStringLiteral("ready"));
    EXPECT_TRUE(scripts2.isEmpty());
}

TEST_F(Host, MessagesOtherThanReadyGoToTheOwner)
{
    QSignalSpy reveal(&coordinator, &ReactBitsCoordinator::revealRequested);
    QSignalSpy messages(&coordinator, &ReactBitsCoordinator::messageReceived);
    coordinator.receiveMessage(QStringLiteral("Ready"));
    coordinator.receiveMessage(QString());
    coordinator.receiveMessage(QStringLiteral("change:Other"));
    coordinator.receiveMessage(QVariantMap{{"ready", true}}); // not text: ignored
    coordinator.receiveMessage(42);
    // The match is exact, so "Ready" and the empty text reach the owner like any other text; the
    // map and the number do not.
    ASSERT_EQ(messages.count(), 3);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Ready");
    EXPECT_EQ(messages.at(1).at(0).toString(), "");
    EXPECT_EQ(reveal.count(), 0);
}

TEST_F(Host, ScheduledWorkOfADestroyedCoordinatorDoesNothing)
{
    int calls = 0;
    auto *c = new ReactBitsCoordinator([&](const QString &) { ++calls; }, &time);
    c->forward({1, 1});
    // Held back, so a flush is pending when the coordinator is deleted, as is the reveal after the
    // finish. The one call counted is the first point.
    c->forward({2, 2});
    c->navigationFinished();
    delete c;
    time.advance(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(Host, OutsideEveryGateRegistersNothing)
{
    // Without a gate there is no id to release, yet "ready" must still show the page.
    coordinator.attachGate(nullptr);
    EXPECT_FALSE(coordinator.gateID().has_value());
    coordinator.receiveMessage(QStringLiteral("ready"));
    EXPECT_TRUE(coordinator.isShown());
}

} // namespace
