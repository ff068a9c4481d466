#include "AppFont.h"
#include "FakeEventStore.h"
#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "session/MeboAppStateManager.h"

#include <QEventLoop>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QColor kPageBackground(0x0b, 0x0b, 0x0f);

int inkedPixels(const QImage &shot, const QRect &area)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - kPageBackground.red()) + std::abs(c.green() - kPageBackground.green())
                    + std::abs(c.blue() - kPageBackground.blue()) > 40)
                ++count;
        }
    return count;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

// The notes and reminders page under Xvfb, with notes, an open note and grouped reminders; the
// picture is kept where SARVEL_NOTES_SHOT_DIR points.
class NotesPageScreens : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") != 1)
            GTEST_SKIP() << "needs a real display";
        SarvelTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        state = std::make_unique<MeboAppStateManager>(&clock);
        MeboAppStateManager::setShared(state.get());
        AccountScope::setUserID(QString("acct-1"));
        state->activateAccount("acct-1");
        state->setSelectedTab(QStringLiteral("notes"));

        store.eventAuth = EventStore::Authorization::FullAccess;
        store.reminderAuth = EventStore::Authorization::FullAccess;
        store.reminderLists = {{"L1", "School", EventStore::Rgba{120, 160, 255, 255}, true, "local"},
                               {"L2", "Home", EventStore::Rgba{250, 190, 90, 255}, true, "local"}};
        store.sourceList = {{"local", "On this computer", EventStore::SourceKind::Local}};
        const QDate today = clock.now().date();
        store.reminders = {reminder("Read chapter 4", "L1", EventStore::DateComponents{today.year(), today.month(), today.day(), 9, 0}, 1),
                           reminder("Lab report", "L1", EventStore::DateComponents{today.year(), today.month(), today.day(), 18, 0}, 0),
                           reminder("Buy groceries", "L2", std::nullopt, 0),
                           reminder("Essay draft", "L1", EventStore::DateComponents{today.addDays(2).year(), today.addDays(2).month(),
                                                          today.addDays(2).day(), std::nullopt, std::nullopt}, 5)};
        for (auto &r : store.reminders)
            for (const auto &l : store.reminderLists)
                if (l.id == r.calendarId)
                    r.calendar = l;
        bridge = std::make_unique<AppleCalendarBridge>(&store, &clock);
        AppleCalendarBridge::setShared(bridge.get());
    }
    void TearDown() override
    {
        view.reset();
        AppleCalendarBridge::setShared(nullptr);
        bridge.reset();
        MeboAppStateManager::setShared(nullptr);
        state.reset();
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
    }
    static EventStore::Reminder reminder(const QString &title, const QString &list,
                                         std::optional<EventStore::DateComponents> due, int priority)
    {
        EventStore::Reminder r;
        r.identifier = title;
        r.calendarId = list;
        r.title = title;
        r.due = due;
        r.priority = priority;
        if (title == "Read chapter 4")
            r.notes = QString("Pages 80 to 112\nthen the questions");
        return r;
    }
    void load(QSize size = QSize(1200, 1000))
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Sarvel\nRectangle {\n color: \"#0b0b0f\"\n"
                          "MeboProjectStudioView { anchors.fill: parent }\n}\n",
                          QUrl(QStringLiteral("qrc:/NotesScene.qml")));
        QQuickItem *root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            FAIL() << qPrintable(component.errorString());
        root->setSize(size);
        view->setContent(QUrl(), nullptr, root);
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    QImage shoot(const QString &name)
    {
        spin(800);
        QImage shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_NOTES_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    QRect rectOf(const char *objectName)
    {
        QQuickItem *item = findItem(view->contentItem(), QLatin1String(objectName));
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(14, 0))};
    FakeEventStore store;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<AppleCalendarBridge> bridge;
    std::unique_ptr<QQuickView> view;
};

TEST_F(NotesPageScreens, NotesEditorAndGroupedReminders)
{
    state->addNote();
    state->updateNote(state->noteList().first().id, "Physics revision", "Kinematics, then the two past papers.\nAsk about Q7.");
    clock.advanceSeconds(-3 * 24 * 3600);
    state->addNote();
    state->updateNote(state->noteList().first().id, "", "Buy index cards");
    clock.advanceSeconds(3 * 24 * 3600);
    state->addNote(); // open, blank: the editor takes the title field's focus
    load();
    QSignalSpy loaded(bridge.get(), &AppleCalendarBridge::openRemindersChanged);
    if (bridge->openReminders().isEmpty())
        ASSERT_TRUE(loaded.wait(5000));
    const QImage shot = shoot("notes-page");
    for (const char *part : {"notesColumn", "noteEditor", "remindersColumn", "reminderRows", "appleNotesSection"}) {
        const QRect r = rectOf(part);
        ASSERT_FALSE(r.isEmpty()) << part;
        EXPECT_GT(inkedPixels(shot, r), 400) << part;
    }
    EXPECT_TRUE(rectOf("reminderAccessCard").isEmpty());
}

TEST_F(NotesPageScreens, ReminderEditorSheet)
{
    load();
    QSignalSpy loaded(bridge.get(), &AppleCalendarBridge::openRemindersChanged);
    if (bridge->openReminders().isEmpty())
        ASSERT_TRUE(loaded.wait(5000));
    QQuickItem *column = findItem(view->contentItem(), QStringLiteral("remindersColumn"));
    ASSERT_TRUE(column);
    const ReminderDraft draft = bridge->reminderDraft(QStringLiteral("Read chapter 4"));
    ASSERT_TRUE(QMetaObject::invokeMethod(column, "openEditor", Q_ARG(QVariant, QVariant::fromValue(draft))));
    // The pickers are web pages: give them time to draw.
    for (int i = 0; i < 60 && rectOf("reminderEditor").isEmpty(); ++i)
        spin(100);
    spin(3000);
    const QImage shot = shoot("reminder-editor");
    const QRect sheet = rectOf("reminderEditor");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_GT(inkedPixels(shot, sheet), 3000);
}
