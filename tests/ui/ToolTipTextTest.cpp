// Tooltips show their text as it is: a calendar or Canvas title holding markup is never read as
// rich text, so an image tag in it fetches nothing when the pointer rests on the tile.
#include "HttpTestServer.h"
#include "ScreenshotChecks.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

class ToolTipText : public ScreenshotTest
{
protected:
    // Runs in the plain offscreen run too: it needs a window, not a real X server.
    ToolTipText() : ScreenshotTest(nullptr, "SARVEL_TOOLTIP_SHOT_DIR") {}

    // The visible tooltip label under the window's overlay, if one shows.
    QQuickItem *shownLabel() const
    {
        QList<QQuickItem *> queue{window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                                      : window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (item->objectName() == QLatin1String("toolTipText") && item->isVisible() && item->opacity() > 0)
                return item;
            queue += item->childItems();
        }
        return nullptr;
    }
};

TEST_F(ToolTipText, MarkupInATitleIsShownAsTextAndFetchesNothing)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    const QString title = "<img src=\"" + server.baseUrl().toString() + "/x.png\">Essay <b>due</b>";
    const QByteArray quoted = QJsonDocument(QJsonArray{title}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    load("EventTile { objectName: 'event'; x: 40; y: 120; width: 180; height: 60\n"
         "  tileData: ({ title: 'Essay', titleLines: 1, color: '#5aa0ff', showsTimeRange: false, timeRange: '',"
         " accessibleLabel: 'Essay', tooltip: " +
             quoted +
             " }) }\n"
             "CanvasDueFlag { objectName: 'flag'; x: 300; y: 120; width: 140; height: 40; selectable: true\n"
             "  flagData: ({ title: 'Essay', assignmentID: 'a', secondLine: '', showsSecondLine: false,"
             " accessibleLabel: 'Essay', tooltip: " +
             quoted + " }) }\n",
         {640, 300});
    ASSERT_FALSE(HasFatalFailure());
    for (const char *name : {"event", "flag"}) {
        const QRect r = rectOf(name);
        ASSERT_FALSE(r.isEmpty()) << name;
        QTest::mouseMove(window.get(), QPoint(5, 5));
        QTest::mouseMove(window.get(), r.center());
        // The fetch, if one is made, comes as the label is laid out.
        settleUntil([&] { return !server.requests().isEmpty() || shownLabel(); }, 5000);
        settleUntil([&] { return !server.requests().isEmpty(); }, 400);
        EXPECT_TRUE(server.requests().isEmpty()) << name << ": the tooltip fetched " << server.requests().first().path.constData();
        QQuickItem *label = shownLabel();
        ASSERT_TRUE(label) << name << ": no tooltip of the application's own showed";
        EXPECT_EQ(label->property("text").toString(), title) << name;
        EXPECT_EQ(label->property("textFormat").toInt(), 0) << name; // Text.PlainText
        shoot(QString::fromLatin1(name) + "-tooltip", 200);
        // The tooltip's own text as it was given, tags and all, on the app's own dark plate.
        checkScreen({"Essay <b>due</b>"});
    }
}

} // namespace
