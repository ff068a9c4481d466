// The page walk: the signed-in window as a student meets it, at its smallest size and a wide one,
// with real content (long goals, titles and names, many rows, a hundred accounts, two dozen
// release notes and feedback messages), walked page by page through its sidebar, the admin
// console's pages, the settings sheets, the set-up modal, the habit editor, the reminder editor,
// the link sheet, the assignment detail, the update banner and What's New, and the confirmations
// (the ban question among them). Every page is scrolled through, and at each stop the layout
// check (LayoutCheck.h) refuses overlapping controls, cut texts and controls, anything past the
// window's edge, a list that scrolls inside a page that scrolls, a question that opens out of view
// or taller than the window, and anything that crosses the window's title strip; at each page and
// sheet the tree the desktop's accessibility bus hands a screen reader must tell what the views set
// (AccessibilityBus.h). Run by the "page_walk_xvfb" test; skipped in the plain offscreen run. The
// pictures are kept where SARVEL_PAGE_WALK_SHOT_DIR points.
#include "AccessibilityBus.h"
#include "FakeEventStore.h"
#include "FakeNotifier.h"
#include "LayoutCheck.h"
#include "ScreenshotChecks.h"
#include "ShownCanvas.h"
#include "SignedInGate.h"
#include "UpdateSite.h"

#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "calendar/AppleCalendarBridge.h"
#include "design/IntroCover.h"
#include "foundation/Clock.h"
#include "habits/HabitStore.h"
#include "home/MainShellModel.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "settings/AppUpdater.h"
#include "setup/SessionSetupModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace pagewalk {

const QList<QSize> kWalkSizes = {QSize(1140, 740), QSize(1600, 1000)};

QString walkSizeName(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString iso(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// Long titles, as schools write them.
const QStringList kAssignmentTitles = {
    QStringLiteral("Persuasive essay: first draft arguing for or against a four-day school week"),
    QStringLiteral("Lab report: enzyme activity at five temperatures, with graphs and error bars"),
    QStringLiteral("Unit 4 quiz"),
    QStringLiteral("Reading response: chapters 9 to 12 of the novel, with two quotations"),
    QStringLiteral("Group project check-in: slides for the history presentation"),
    QStringLiteral("Problem set 7: quadratic functions and their graphs"),
    QStringLiteral("Vocabulary list 12"),
    QStringLiteral("Field trip permission form and the reflection paragraph that goes with it"),
};

const char *const kLongHabit = "Read twenty pages of the novel for English literature before bed";

// Release notes of two dozen points, some of them long.
QString longNotes()
{
    QStringList lines;
    for (int i = 1; i <= 24; ++i)
        lines << (i % 6 == 1 ? QStringLiteral("- The focus timer keeps its place when the computer sleeps in the middle of a "
                                              "session and wakes again %1.")
                                   .arg(i)
                             : QStringLiteral("- Fixes and smaller improvements, number %1.").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// What the views must show whole at every size: the names of habits, which their rows wrap.
LayoutCheckOptions showWhole()
{
    LayoutCheckOptions options;
    options.screen.mustShowWhole = {QStringLiteral("habitRowName"), QStringLiteral("habitRowDetail")};
    return options;
}

// A month of an admin console's reply as of `now`: a hundred accounts, daily figures, events,
// builds and two dozen feedback messages, some long.
QJsonObject adminReply(const QDateTime &now)
{
    QJsonArray users;
    QJsonArray perUser;
    for (int i = 0; i < 100; ++i) {
        const QString id = QStringLiteral("u%1").arg(i);
        QJsonObject u{{"id", id},
                      {"email",
                       i == 3 ? QStringLiteral("a.very.long.address.for.a.student.of.the.school@university.example.org")
                              : QStringLiteral("student.number.%1@school.example.edu").arg(i)},
                      {"createdAt", pagewalk::iso(now.addDays(-3 * i - 1))}};
        if (i % 5 != 4)
            u.insert("lastSignInAt", pagewalk::iso(now.addSecs(-3600 * (i + 1))));
        if (i % 3 == 0)
            u.insert("provider", "google");
        if (i == 6)
            u.insert("banned", true);
        if (i == 7)
            u.insert("confirmed", false);
        users.append(u);
        perUser.append(QJsonObject{{"id", id}, {"build", i % 4 == 0 ? "56" : "57"}, {"activeDays", 3 * i}, {"sessions", i}});
    }
    QJsonArray daily;
    for (int i = 0; i < 95; ++i)
        daily.append(QJsonObject{{"day", now.date().addDays(i - 94).toString(Qt::ISODate)},
                                 {"activeUsers", 3 + (i * 7) % 11},
                                 {"signups", i % 4}});
    QJsonArray events;
    const char *kinds[] = {"signin", "signup", "feedback", "confirmed", "mfa", "change"};
    for (int i = 0; i < 24; ++i)
        events.append(QJsonObject{{"at", pagewalk::iso(now.addSecs(-1700 * (i + 1)))},
                                  {"kind", kinds[i % 6]},
                                  {"userId", QStringLiteral("u%1").arg(i % 16)},
                                  {"detail", i % 6 == 2 ? "4" : "57"}});
    QJsonArray feedback;
    for (int i = 0; i < 24; ++i) {
        QJsonObject f{{"email", QStringLiteral("student.number.%1@school.example.edu").arg(i)},
                      {"appVersion", i % 3 ? "2.4.0" : "2.3.1"},
                      {"createdAt", pagewalk::iso(now.addSecs(-5400 * (i + 1)))},
                      {"message", i % 4 == 0 ? QStringLiteral("The focus timer helped me finish my lab report before the deadline, but "
                                                             "the blocked-site list forgot my changes twice this week and I had to add "
                                                             "the same three sites again before every session.")
                                             : QStringLiteral("Calm and simple. Message %1.").arg(i)}};
        if (i % 5 != 3)
            f.insert("rating", 1 + i % 5);
        feedback.append(f);
    }
    return QJsonObject{
        {"users", users},
        {"feedback", feedback},
        {"generatedAt", pagewalk::iso(now)},
        {"liveVersion", QJsonObject{{"version", "2.4.0"}, {"build", 57}}},
        {"updateServer", QJsonObject{{"reachable", true}, {"ms", 84}}},
        {"database", QJsonObject{{"ok", true}, {"ms", 12}}},
        {"analytics",
         QJsonObject{{"daily", daily},
                     {"weeklyActive", 9},
                     {"monthlyActive", 14},
                     {"returningUsers", 6},
                     {"twoFactorUsers", 3},
                     {"unconfirmed", 1},
                     {"perUser", perUser},
                     {"database", QJsonObject{{"sizeMB", 512}}},
                     {"builds", QJsonArray{QJsonObject{{"build", "57"}, {"users", 12}}, QJsonObject{{"build", "56"}, {"users", 4}}}},
                     {"signInMethods",
                      QJsonArray{QJsonObject{{"provider", "email"}, {"accounts", 10}, {"lastUsed", pagewalk::iso(now.addSecs(-300))}},
                                 QJsonObject{{"provider", "google"}, {"accounts", 6}, {"lastUsed", pagewalk::iso(now.addDays(-1))}}}},
                     {"events", events}}},
        {"security",
         QJsonObject{{"admins", QJsonArray{"u0"}},
                     {"tables",
                      QJsonArray{QJsonObject{{"table", "profiles"}, {"rls", true}},
                                 QJsonObject{{"table", "feedback"}, {"rls", false}}}}}},
    };
}

} // namespace pagewalk

class PageWalk : public ScreenshotTest
{
protected:
    PageWalk() : ScreenshotTest("SARVEL_PAGE_WALK", "SARVEL_PAGE_WALK_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        IntroCover::shared()->setIsActive(false);
        Notifier::setShared(&notifier);
        // What the window reads, filled as a student's week fills it; shared before the session
        // state, which reads them as it is built.
        habits = std::make_unique<HabitStore>(HabitStore::Services{Clock::system(), &notifier});
        HabitStore::setShared(habits.get());
        CanvasAPIManager::setShared(&canvas);
        fillCalendar();
        bridge = std::make_unique<AppleCalendarBridge>(&store, &morning, prefs());
        AppleCalendarBridge::setShared(bridge.get());
        // One reply for the whole test, as a server's records stand: were every refresh dated anew,
        // each second's would read as new messages and remake the rows under the walk.
        admin = std::make_unique<AdminManager>(
            [reply = pagewalk::adminReply(QDateTime::currentDateTime())](bool, std::function<void(int, QJsonObject)> done) {
                done(200, reply);
            });
        AdminManager::setShared(admin.get());
        snapshot = std::make_unique<AdminSnapshot>(admin.get(), Clock::system(), QStringLiteral("sarvel.example"));
        AdminSnapshot::setShared(snapshot.get());

        shell = std::make_unique<SignedInGate>(prefs());
        // The account's own state follows the activation, as in the application.
        shell->gate->activation().bind(QStringLiteral("appState"),
                                       [this](const QString &id) { shell->session->activateAccount(id); });
        shell->gate->activation().bind(QStringLiteral("habitStore"), [this](const QString &id) { habits->activate(id); });
        shell->gate->activation().bind(QStringLiteral("adminManager"), [this](const QString &) { admin->activateAccount(); });
        ASSERT_NO_FATAL_FAILURE(shell->signIn());
        ASSERT_TRUE(admin->isAdmin());
        fillHabits();
        fillScreenTime();
        // Notes of this computer, one open in the editor.
        for (const char *title : {"Physics revision: kinematics, then the two past papers and the questions about Q7", "",
                                  "Essay plan"}) {
            shell->session->addNote();
            shell->session->updateNote(shell->session->noteList().first().id, QString::fromUtf8(title),
                                       QStringLiteral("Kinematics, then the two past papers.\nAsk about Q7."));
        }
        shell->session->addNote();
        shell->session->setDisplayName(QStringLiteral("Maximilian-Alexander"));
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        shell->session->resetTimer();
        shell->session->setIsSessionSetupPresented(false);
        shell.reset();
        AdminSnapshot::setShared(m_accountServices->adminSnapshot);
        snapshot.reset();
        AdminManager::setShared(m_accountServices->admin);
        admin.reset();
        AppleCalendarBridge::setShared(nullptr);
        bridge.reset();
        CanvasAPIManager::setShared(nullptr);
        HabitStore::setShared(nullptr);
        habits.reset();
        Notifier::setShared(nullptr);
        QLocale::setDefault(QLocale::c());
        qunsetenv("SARVEL_UPDATE_SITE_URL");
        ScreenshotTest::TearDown();
    }

    void fillCalendar()
    {
        const QDateTime today = QDate::currentDate().startOfDay();
        store.eventAuth = EventStore::Authorization::FullAccess;
        store.reminderAuth = EventStore::Authorization::FullAccess;
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
        store.eventCalendars = {{"home", "Home", EventStore::Rgba{90, 160, 255, 255}, true, "local"},
                                {"school", "School", EventStore::Rgba{250, 120, 90, 255}, true, "local"}};
        auto event = [&](const QString &title, int day, int startHour, int startMinute, int minutes, int calendar = 0) {
            EventStore::Event e;
            e.identifier = title + QString::number(day);
            e.title = title;
            e.start = today.addDays(day).addSecs(startHour * 3600 + startMinute * 60);
            e.end = e.start.addSecs(minutes * 60);
            e.calendar = store.eventCalendars.at(calendar);
            return e;
        };
        auto allDay = [&](const QString &title, int day, int days) {
            EventStore::Event e;
            e.identifier = title;
            e.title = title;
            e.start = today.addDays(day);
            e.end = today.addDays(day + days);
            e.isAllDay = true;
            e.calendar = store.eventCalendars.at(1);
            return e;
        };
        store.eventList = {event("Soccer practice with the whole team on the far field", 0, 15, 30, 90),
                           event("Study group", 1, 9, 0, 60, 1),
                           event("Orthodontist", 1, 9, 30, 45),
                           event("Chemistry review session before the unit test", 1, 10, 0, 30, 1),
                           event("Band", 2, 13, 0, 120),
                           event("Tutoring", 4, 10, 0, 60),
                           event("Debate club", 5, 16, 0, 60, 1),
                           allDay("Science fair week at the community centre", 1, 3),
                           allDay("Grandma's birthday", 4, 1)};
        store.reminderLists = {{"L1", "School", EventStore::Rgba{120, 160, 255, 255}, true, "local"},
                               {"L2", "Home", EventStore::Rgba{250, 190, 90, 255}, true, "local"}};
        store.sourceList = {{"local", "On this computer", EventStore::SourceKind::Local}};
        const QDate day = today.date();
        for (int i = 0; i < 14; ++i) {
            EventStore::Reminder r;
            r.identifier = QStringLiteral("r%1").arg(i);
            r.calendarId = i % 3 == 2 ? "L2" : "L1";
            r.title = i % 4 == 0 ? QStringLiteral("Bring the signed permission slip and the lab goggles back to school %1").arg(i)
                                 : QStringLiteral("Reminder %1").arg(i);
            if (i % 2 == 0) {
                const QDate due = day.addDays(i / 2);
                r.due = EventStore::DateComponents{due.year(), due.month(), due.day(), 9 + i % 8, 0};
            }
            r.priority = i % 5 == 0 ? 1 : 0;
            for (const auto &l : store.reminderLists)
                if (l.id == r.calendarId)
                    r.calendar = l;
            store.reminders.append(r);
        }
        // The week is read at 8 in the morning of today, so today's events are all still to come.
        morning.set(today.addSecs(8 * 3600));
    }
    void fillHabits()
    {
        // Every feature on: the editor shows all its sections.
        habits->completeOnboarding(HabitFeatures{}, true);
        const char *names[] = {pagewalk::kLongHabit,
                               "Practise the clarinet scales and the concert piece",
                               "Drink Water",
                               "No phone during homework, all of it in another room",
                               "Stretch",
                               "Review the day's vocabulary cards for Spanish"};
        for (int i = 0; i < 6; ++i) {
            Habit h;
            h.name = QString::fromUtf8(names[i]);
            h.symbol = QStringLiteral("book.fill");
            h.category = QStringLiteral("Academics");
            h.createdAt = QDateTime::currentDateTime().addDays(-30);
            if (i == 2) {
                h.goalAmount = 8;
                h.goalUnit = QStringLiteral("glasses");
            }
            habits->add(h);
        }
    }
    void fillScreenTime()
    {
        ScreenUsageTracker *tracker = ScreenUsageTracker::shared();
        ScreenUsageTracker::DayUsage d;
        const auto add = [&d](const QString &id, const QString &name, const QString &category, double seconds, int hour,
                              bool social) {
            d.apps[id] = {name, d.apps.value(id).seconds + seconds};
            d.categories[category] += seconds;
            d.hourly[hour] += seconds;
            if (social)
                d.hourlySocial[hour] += seconds;
        };
        add("code", "Visual Studio Code", "development", 5400, 9, false);
        add("firefox", "Firefox", "social", 1500, 10, true);
        add("libreoffice-writer", "LibreOffice Writer with a long document title open", "productivity", 3000, 15, false);
        add("discord", "Discord", "social", 1200, 14, true);
        add("spotify", "Spotify", "entertainment", 600, 16, false);
        for (int i = 0; i < 6; ++i)
            add(QStringLiteral("app%1").arg(i), QStringLiteral("Another Application Number %1").arg(i), "productivity",
                200 + 30 * i, 11 + i, false);
        d.sites = {{"instagram.com", 1500},  {"en.wikipedia.org", 600},
                   {"docs.python.org", 300}, {"a-very-long-subdomain-name.of-a-school-website.example.edu", 250},
                   {"youtube.com", 200},     {"khanacademy.org", 180},
                   {"reddit.com", 90}};
        tracker->setDays({{tracker->dayKey(QDateTime::currentDateTime()), d}});
    }
    void linkCanvas()
    {
        QList<CanvasAssignment> list;
        const QDateTime today = QDate::currentDate().startOfDay();
        for (int i = 0; i < pagewalk::kAssignmentTitles.size(); ++i) {
            CanvasAssignment a;
            a.id = QStringLiteral("a%1").arg(i);
            a.title = pagewalk::kAssignmentTitles.at(i);
            a.courseName = i % 2 ? QStringLiteral("Advanced Placement Biology, Period 3") : QStringLiteral("English 10");
            a.dueDate = today.addDays(i % 6).addSecs((9 + i) * 3600);
            a.details = QStringLiteral("Write 600 words arguing for or against a four-day school week.\nCite two sources.");
            a.points = 50;
            a.htmlURL = QStringLiteral("https://school.instructure.com/courses/1/assignments/%1").arg(i);
            list << a;
        }
        canvas.show(list);
    }

    // The window as the application builds it: the gate with the signed-in shell, the title strip
    // and the menu keys.
    void openWindow(QSize size)
    {
        shell->session->setSelectedTab(QStringLiteral("dashboard"));
        load("id: walkWindow\n"
             "DisplayScaleRoot { anchors.fill: parent; AuthGate { anchors.fill: parent } }\n"
             "WindowChrome { anchors { left: parent.left; right: parent.right; top: parent.top } window: walkWindow }\n"
             "AppShortcuts {}",
             size);
        ASSERT_TRUE(window);
        window->requestActivate();
        ASSERT_TRUE(settleUntil([this] { return named("authGate") && named("authGate")->property("screenShown").toBool(); }, 60000))
            << "the shell never showed itself";
        ASSERT_TRUE(settle()) << "the shell kept moving";
    }

    // Until nothing moves (no animation that ends runs, no frame-by-frame stepping such as a
    // scroll's smoothing) and every web view shows its page. Read through the item tree as well as
    // the object tree: what a Loader or a Repeater makes (a page, a card's picker) has no object
    // parent in the window, and a picker not yet shown still has its first guess at a size.
    bool settle(int ms = 60000)
    {
        const auto still = [this] {
            if (!isStill(window.get()) || moving(window.get()))
                return false;
            for (QQuickItem *item : itemsUnder(window->contentItem()))
                if (moving(item) ||
                    (item->property("page").isValid() && item->property("shown").isValid() && ScreenCheck::shown(item) &&
                     !item->property("shown").toBool()))
                    return false;
            return true;
        };
        return settleUntil(still, ms, 100);
    }
    // Whether an animation that ends, or a frame-by-frame stepping, runs in `o`'s own objects (not
    // those of the items under it, which the item tree reaches).
    static bool moving(QObject *o)
    {
        for (QObject *child : o->children()) {
            if (qobject_cast<QQuickItem *>(child))
                continue;
            if (child->property("running").toBool() &&
                ((isQmlAnimation(child) && child->property("loops").toInt() > 0) ||
                 ScreenCheck::inherits(child, "QQuickFrameAnimation")))
                return true;
            if (moving(child))
                return true;
        }
        return false;
    }

    // Every item under `root` (itself first), breadth first.
    static QList<QQuickItem *> itemsUnder(QQuickItem *root)
    {
        QList<QQuickItem *> out;
        QList<QQuickItem *> queue{root};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (!item)
                continue;
            out << item;
            queue += item->childItems();
        }
        return out;
    }
    // The first item called `name` that is shown, anywhere in the window (sheets included).
    QQuickItem *shown(const char *name) const
    {
        for (QQuickItem *item : itemsUnder(window->contentItem()))
            if (item->objectName() == QLatin1String(name) && ScreenCheck::shown(item))
                return item;
        return nullptr;
    }
    // The first shown item of the QML type `type`.
    QQuickItem *shownOfType(const char *type) const
    {
        for (QQuickItem *item : itemsUnder(window->contentItem()))
            if (ScreenCheck::typeName(item) == QLatin1String(type) && ScreenCheck::shown(item))
                return item;
        return nullptr;
    }
    QQuickItem *waitShown(const char *name, int ms = 10000)
    {
        QQuickItem *item = nullptr;
        settleUntil([&] { return (item = shown(name)) != nullptr; }, ms);
        return item;
    }

    // The first item called `name` that is shown, anywhere in the window (sheets included), else
    // the first one waiting to be scrolled into view (a card that fades in as it comes into view);
    // never one on a page that stays hidden beneath the one in front.
    QQuickItem *find(const char *name) const
    {
        QQuickItem *waiting = nullptr;
        for (QQuickItem *item : itemsUnder(window->contentItem())) {
            if (item->objectName() != QLatin1String(name) || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
                continue;
            if (ScreenCheck::shown(item))
                return item;
            if (!waiting)
                waiting = item;
        }
        return waiting;
    }
    // Scrolls every Flickable above `item` so that it stands in view.
    void bringIntoView(QQuickItem *item)
    {
        for (QQuickItem *f = item->parentItem(); f; f = f->parentItem()) {
            if (!LayoutCheck::isFlickable(f))
                continue;
            const QRectF inFlick = item->mapRectToItem(f, QRectF(0, 0, item->width(), item->height()));
            const qreal most = std::max<qreal>(0, f->property("contentHeight").toReal() - f->height());
            if (inFlick.top() < 0 || inFlick.bottom() > f->height())
                f->setProperty("contentY", std::clamp(f->property("contentY").toReal() + inFlick.top() - 40, 0.0, most));
        }
    }
    // Brings `item` into view and clicks its middle, as a student's pointer would.
    void press(QQuickItem *item, const QString &what)
    {
        ASSERT_TRUE(item) << "nothing to press called " << what.toStdString();
        bringIntoView(item);
        ASSERT_TRUE(settle()) << what.toStdString();
        // A sheet that has just opened may still be fading in on a busy machine.
        ASSERT_TRUE(settleUntil([item] { return ScreenCheck::shown(item); }, 30000)) << what.toStdString() << " is not shown";
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        settleFor(100);
    }
    void pressNamed(const char *name)
    {
        QQuickItem *item = nullptr;
        settleUntil([&] { return (item = find(name)) != nullptr; }, 10000);
        press(item, QLatin1String(name));
    }
    void pressCalled(QQuickItem *root, const QString &name) { press(root ? control(root, name) : nullptr, name); }

    // Types `text` into what has the keyboard, key by key.
    void type(const QByteArray &text)
    {
        for (const char c : text)
            QTest::keyClick(window.get(), c);
    }

    // The outermost Flickables under `scope` that scroll up and down.
    static QList<QQuickItem *> scrollers(QQuickItem *scope)
    {
        QList<QQuickItem *> out;
        QList<QQuickItem *> queue{scope};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (!item || !ScreenCheck::shown(item))
                continue;
            if (LayoutCheck::isFlickable(item) && item->property("contentHeight").toReal() > item->height() + 1 &&
                item->property("interactive").toBool()) {
                out << item;
                continue;
            }
            queue += item->childItems();
        }
        return out;
    }

    // Checks what `scope` shows, then scrolls each of its scrolling areas through, a little less
    // than a viewport at a time, checking at every stop; each area goes back to its top after.
    void walk(const QString &where, QQuickItem *scope = nullptr, const LayoutCheckOptions &options = pagewalk::showWhole())
    {
        if (!scope)
            scope = window->contentItem();
        ASSERT_TRUE(settle()) << qPrintable(where) << ": the page kept moving or a web page never showed";
        QString name = QStringLiteral("walk-%1-%2").arg(pagewalk::walkSizeName(window->size()), where.toLower());
        static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9x-]+"));
        name.replace(unsafe, QStringLiteral("-"));
        checkHere(name, scope, options);
        checkBus(name, scope);
        int stop = 0;
        for (QQuickItem *f : scrollers(scope)) {
            const qreal most = f->property("contentHeight").toReal() - f->height();
            for (qreal y = f->height() * 0.8; y < most + f->height() * 0.8; y += f->height() * 0.8) {
                f->setProperty("contentY", std::min(y, most));
                ASSERT_TRUE(settle()) << qPrintable(where) << ": the page kept moving after a scroll";
                checkHere(name + QStringLiteral("-scrolled-%1").arg(++stop), scope, options);
            }
            f->setProperty("contentY", 0);
        }
    }
    void checkHere(const QString &name, QQuickItem *scope, const LayoutCheckOptions &options)
    {
        ++checks;
        const QStringList found = LayoutCheck::faults(scope, options);
        if (!found.isEmpty() || !qEnvironmentVariableIsEmpty("SARVEL_PAGE_WALK_SHOT_DIR"))
            shoot(name, 0);
        EXPECT_TRUE(found.isEmpty()) << qPrintable(name) << ":\n" << qPrintable(found.join(QLatin1Char('\n')));
    }

    // What a screen reader is told of `scope`, where the test reads the bus.
    void checkBus(const QString &name, QQuickItem *scope)
    {
        if (!AccessibilityBus::wanted())
            return;
        QString why;
        if (!bus && !(bus = std::make_unique<AccessibilityBus::Reader>())->open(&why)) {
            bus.reset();
            ADD_FAILURE() << "the accessibility bus cannot be read: " << qPrintable(why);
            return;
        }
        const QStringList found = AccessibilityBus::faults(*bus, scope);
        EXPECT_TRUE(found.isEmpty()) << qPrintable(name) << ", on the accessibility bus:\n" << qPrintable(found.join(QLatin1Char('\n')));
    }

    // The rows of the expanded sidebar, top to bottom.
    QList<QQuickItem *> sidebarRows() const
    {
        QList<QQuickItem *> rows;
        for (QQuickItem *item : itemsUnder(window->contentItem()))
            if (ScreenCheck::typeName(item) == QLatin1String("SidebarNavItem") && ScreenCheck::shown(item))
                rows << item;
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        return rows;
    }
    // Clicks the sidebar's row called `title` and waits for its page.
    void openFromSidebar(const QString &title)
    {
        QQuickItem *row = nullptr;
        for (QQuickItem *r : sidebarRows())
            if (r->property("title").toString() == title)
                row = r;
        ASSERT_TRUE(row) << "no sidebar row " << title.toStdString();
        ASSERT_NO_FATAL_FAILURE(press(row, title));
        ASSERT_TRUE(settle()) << title.toStdString();
    }
    QQuickItem *page() const
    {
        for (QQuickItem *item : itemsUnder(window->contentItem()))
            if (item->objectName().startsWith(QLatin1String("page:")) && item->opacity() >= 1)
                return item;
        return nullptr;
    }
    // The sheet on top: the last open popup's item in the window's overlay; null when none is.
    QQuickItem *topSheet() const
    {
        QQuickItem *top = nullptr;
        for (QQuickItem *item : itemsUnder(window->contentItem()))
            if (ScreenCheck::inherits(item, "QQuickPopupItem") && ScreenCheck::shown(item) && (!top || item->z() >= top->z()))
                top = item;
        return top;
    }
    // Until a sheet stands on top and has come in whole.
    QQuickItem *waitSheet()
    {
        QQuickItem *item = nullptr;
        settleUntil([&] { return (item = topSheet()) != nullptr; }, 10000);
        return item && settle() ? item : nullptr;
    }
    void waitNoSheet()
    {
        ASSERT_TRUE(settleUntil([&] { return topSheet() == nullptr; }, 10000)) << "a sheet stayed open";
    }
    // Presses the page's control called `button`, walks the sheet it opens as `where`, and closes
    // it with its "Cancel".
    void walkSheetOf(const QString &button, const QString &where)
    {
        ASSERT_NO_FATAL_FAILURE(pressCalled(page(), button));
        QQuickItem *sheet = waitSheet();
        ASSERT_TRUE(sheet) << qPrintable(where) << " did not open";
        walk(where, sheet);
        ASSERT_NO_FATAL_FAILURE(pressCalled(sheet, QStringLiteral("Cancel")));
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());
    }

    // The control under `root` a student knows by `name`: its accessible name or its text (shown,
    // or waiting to be scrolled into view).
    static QQuickItem *control(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *item : itemsUnder(root)) {
            if (!item->isVisible() || item->width() <= 0 || LayoutCheck::kindOf(item) == LayoutCheck::Kind::None)
                continue;
            QString spoken;
            for (const QObject *child : item->children())
                if (ScreenCheck::inherits(child, "QQuickAccessibleAttached"))
                    spoken = child->property("name").toString();
            if (spoken == name || item->property("text").toString() == name)
                return item;
        }
        return nullptr;
    }

    FakeNotifier notifier;
    ShownCanvas canvas;
    FakeEventStore store;
    ManualClock morning;
    std::unique_ptr<HabitStore> habits;
    std::unique_ptr<AppleCalendarBridge> bridge;
    std::unique_ptr<AdminManager> admin;
    std::unique_ptr<AdminSnapshot> snapshot;
    std::unique_ptr<SignedInGate> shell;
    HttpTestServer updateSite;
    std::unique_ptr<AccessibilityBus::Reader> bus;
    int checks = 0;
};

// Every row of the sidebar, and the settings page the profile card and the menu open, with the
// focus page's first assignment opened.
TEST_F(PageWalk, SidebarPages)
{
    linkCanvas();
    for (const QSize size : pagewalk::kWalkSizes) {
        SCOPED_TRACE(qPrintable(pagewalk::walkSizeName(size)));
        ASSERT_NO_FATAL_FAILURE(openWindow(size));
        const QList<QQuickItem *> rows = sidebarRows();
        QStringList titles;
        for (QQuickItem *r : rows)
            titles << r->property("title").toString();
        EXPECT_EQ(titles,
                  (QStringList{"New", "Focus Session", "Assistant", "Calendar", "Habit Tracker", "Analytics", "Notes & Reminders",
                               "Admin"}));
        for (const QString &title : titles) {
            if (title == QLatin1String("Admin"))
                continue; // the console has its own walk
            ASSERT_NO_FATAL_FAILURE(openFromSidebar(title));
            walk(title);
        }

        // A habit's history open under its row, the row's menu, and the delete confirmation it opens.
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("Habit Tracker")));
        const QString habit = QString::fromUtf8(pagewalk::kLongHabit);
        QQuickItem *habitRow = find(qPrintable(QStringLiteral("habitRow-") + habit));
        ASSERT_TRUE(habitRow);
        ASSERT_NO_FATAL_FAILURE(pressCalled(habitRow, habit));
        ASSERT_TRUE(waitShown("detailPanel")) << "the habit's history did not open";
        walk(QStringLiteral("habit-tracker-history"));
        bringIntoView(habitRow);
        ASSERT_TRUE(settle());
        QTest::mouseClick(window.get(), Qt::RightButton, {}, habitRow->mapToScene(QPointF(habitRow->width() / 3, 24)).toPoint());
        QQuickItem *menu = waitSheet();
        ASSERT_TRUE(menu) << "the habit's menu did not open";
        walk(QStringLiteral("habit-menu"), menu);
        ASSERT_NO_FATAL_FAILURE(pressCalled(menu, QStringLiteral("Delete\u2026")));
        QQuickItem *confirmDelete = waitSheet();
        ASSERT_TRUE(confirmDelete && confirmDelete != menu) << "the delete confirmation did not open";
        walk(QStringLiteral("habit-delete-confirmation"), confirmDelete);
        ASSERT_NO_FATAL_FAILURE(pressNamed("deleteCancel"));
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());
        ASSERT_NO_FATAL_FAILURE(pressCalled(habitRow, habit));

        // The focus page with an assignment opened: its time limit and its two actions.
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("Focus Session")));
        QQuickItem *card = shownOfType("CanvasAssignmentsCard");
        ASSERT_TRUE(card);
        QMetaObject::invokeMethod(card->property("viewModel").value<QObject *>(), "toggle", Q_ARG(QString, QStringLiteral("a0")));
        walk(QStringLiteral("focus-assignment-open"));

        AppCommands::shared()->trigger(QStringLiteral("navigate.customize"));
        ASSERT_TRUE(settleUntil([this] { return page() && page()->objectName() == QLatin1String("page:settings"); }, 10000));
        walk(QStringLiteral("Settings"));

        // A session running with a long goal: the home and the focus page show it, the sidebar
        // its time left.
        shell->session->startFocus(
            QStringLiteral("Finish the persuasive essay about the four-day school week, cite two sources and proofread it"), 45,
            false);
        shell->session->setIsCountdownPresented(false);
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("New")));
        walk(QStringLiteral("new-session-running"));
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("Focus Session")));
        walk(QStringLiteral("focus-session-running"));
        shell->session->resetTimer();
    }
    EXPECT_GT(checks, 2 * 9);
}

// The sheets and modal layers a student opens: the set-up modal with a long goal, its link sheet
// and its assignment picker, the habit editor with every section open, the reminder editor, the
// assignment detail, and the settings page's feedback and browser sheets, its confirmations, the
// update banner and What's New with two dozen points.
TEST_F(PageWalk, SheetsAndModals)
{
    for (const QSize size : pagewalk::kWalkSizes) {
        SCOPED_TRACE(qPrintable(pagewalk::walkSizeName(size)));
        canvas.unlink();
        ASSERT_NO_FATAL_FAILURE(openWindow(size));

        // The set-up modal over the dashboard, a long goal typed in.
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("New")));
        ASSERT_NO_FATAL_FAILURE(pressNamed("homeMainButton"));
        ASSERT_TRUE(settleUntil([this] { return shell->session->isSessionSetupPresented(); }, 30000));
        QQuickItem *modal = nullptr;
        ASSERT_TRUE(settleUntil([&] { return (modal = shownOfType("SessionSetupModal")) != nullptr; }, 30000));
        ASSERT_NO_FATAL_FAILURE(pressNamed("goalField"));
        type("Finish the persuasive essay about the four-day school week and cite two sources");
        walk(QStringLiteral("setup-modal"), modal);

        // Its Canvas source with nothing linked, and the link sheet.
        auto *setup = qvariant_cast<SessionSetupModel *>(shown("setupCard")->property("viewModel"));
        ASSERT_TRUE(setup);
        setup->setGoalSource(SessionSetupModel::canvasLabel);
        ASSERT_NO_FATAL_FAILURE(pressNamed("linkCanvasButton"));
        QQuickItem *linkSheet = waitSheet();
        ASSERT_TRUE(linkSheet) << "the link sheet did not open";
        walk(QStringLiteral("link-sheet"), linkSheet);
        ASSERT_NO_FATAL_FAILURE(pressCalled(linkSheet, QStringLiteral("Cancel")));
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());

        // Linked: the assignment field and its picker.
        linkCanvas();
        walk(QStringLiteral("setup-modal-canvas"), modal);
        ASSERT_NO_FATAL_FAILURE(pressCalled(modal, QStringLiteral("Canvas assignment")));
        if (QQuickItem *picker = waitSheet()) {
            walk(QStringLiteral("setup-modal-assignment-picker"), picker);
            QTest::keyClick(window.get(), Qt::Key_Escape);
            ASSERT_NO_FATAL_FAILURE(waitNoSheet());
        } else {
            ADD_FAILURE() << "the assignment picker did not open";
        }
        shell->session->setIsSessionSetupPresented(false);
        ASSERT_TRUE(settle());

        // The habit editor with "Pick days", "Reach an amount" and "Remind me" on.
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("Habit Tracker")));
        ASSERT_NO_FATAL_FAILURE(pressNamed("newHabit"));
        QQuickItem *editor = waitSheet();
        ASSERT_TRUE(editor) << "the habit editor did not open";
        type("Read twenty pages of the novel for English before bed");
        QObject *form = shown("habitEditor")->property("form").value<QObject *>();
        ASSERT_TRUE(form);
        form->setProperty("scheduleChoice", QStringLiteral("Pick days"));
        form->setProperty("goalChoice", QStringLiteral("Reach an amount"));
        form->setProperty("remind", true);
        walk(QStringLiteral("habit-editor"), editor);
        ASSERT_NO_FATAL_FAILURE(pressNamed("cancelHabit"));
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());

        // The reminder editor, opened for a new reminder with details.
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("Notes & Reminders")));
        ASSERT_NO_FATAL_FAILURE(pressNamed("reminderDetailsButton"));
        QQuickItem *reminder = waitSheet();
        ASSERT_TRUE(reminder) << "the reminder editor did not open";
        walk(QStringLiteral("reminder-editor"), reminder);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());

        // The assignment detail over the calendar page's Canvas week.
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("Calendar")));
        QObject *calendar = page()->property("viewModel").value<QObject *>();
        ASSERT_TRUE(calendar);
        calendar->setProperty("calendarSource", "Canvas");
        QMetaObject::invokeMethod(calendar, "openAssignment", Q_ARG(QString, QStringLiteral("a1")));
        QQuickItem *detail = waitShown("detailLayer");
        ASSERT_TRUE(detail);
        walk(QStringLiteral("assignment-detail"), detail);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(settle());

        // The settings page's sheets.
        AppCommands::shared()->trigger(QStringLiteral("navigate.customize"));
        ASSERT_TRUE(settleUntil([this] { return page() && page()->objectName() == QLatin1String("page:settings"); }, 10000));
        ASSERT_NO_FATAL_FAILURE(pressNamed("sendFeedback"));
        QQuickItem *feedback = waitSheet();
        ASSERT_TRUE(feedback) << "the feedback sheet did not open";
        walk(QStringLiteral("feedback-sheet"), feedback);
        ASSERT_NO_FATAL_FAILURE(pressCalled(feedback, QStringLiteral("Cancel")));
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());
        ASSERT_NO_FATAL_FAILURE(pressNamed("setUpBrowsers"));
        QQuickItem *browsers = waitSheet();
        ASSERT_TRUE(browsers) << "the browser sheet did not open";
        walk(QStringLiteral("browser-sheet"), browsers);
        ASSERT_NO_FATAL_FAILURE(pressNamed("browserSetupDone"));
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());
        ASSERT_NO_FATAL_FAILURE(
            walkSheetOf(QStringLiteral("Clear Screen Time History\u2026"), QStringLiteral("clear-history-confirmation")));
        // An update with two dozen points: the banner over the page, then What's New, whose points
        // scroll between its heading and its buttons.
        if (AppUpdater::shared()->statusKind() != AppUpdater::Available) {
            ASSERT_NO_FATAL_FAILURE(offerSignedUpdate(updateSite, prefs(), pagewalk::longNotes()));
        }
        AppUpdater::shared()->setIsBannerDismissed(false);
        QQuickItem *banner = waitShown("updateBanner");
        ASSERT_TRUE(banner) << "the update banner did not show";
        // The banner floats over the page, which scrolls beneath it: the page is judged at rest.
        ASSERT_TRUE(settle());
        checkHere(QStringLiteral("walk-%1-update-banner").arg(pagewalk::walkSizeName(size)), window->contentItem(),
                  pagewalk::showWhole());
        ASSERT_NO_FATAL_FAILURE(pressCalled(banner, QStringLiteral("What's new")));
        ASSERT_TRUE(waitShown("whatsNewSheet")) << "What's New did not open";
        QQuickItem *whatsNew = waitSheet();
        ASSERT_TRUE(whatsNew);
        walk(QStringLiteral("whats-new"), whatsNew);
        ASSERT_NO_FATAL_FAILURE(pressCalled(whatsNew, QStringLiteral("Later")));
        ASSERT_TRUE(settleUntil([this] { return shown("whatsNewSheet") == nullptr; }, 10000)) << "What's New stayed open";
        AppUpdater::shared()->setIsBannerDismissed(true);
        ASSERT_NO_FATAL_FAILURE(waitNoSheet());

        // The connections card's link sheet, on Classroom, and the account's two confirmations.
        ASSERT_NO_FATAL_FAILURE(
            walkSheetOf(QStringLiteral("Connect Classroom, Google Classroom"), QStringLiteral("settings-link-sheet")));
        ASSERT_NO_FATAL_FAILURE(walkSheetOf(QStringLiteral("Delete Account\u2026"), QStringLiteral("delete-account-confirmation")));
        ASSERT_NO_FATAL_FAILURE(
            walkSheetOf(QStringLiteral("Sign Out Everywhere\u2026"), QStringLiteral("sign-out-everywhere-confirmation")));
    }
}

// The admin console over the whole window: every page of its sidebar, each Analytics tab, and the
// Users page with an account's detail open and its ban question asked.
TEST_F(PageWalk, AdminConsole)
{
    for (const QSize size : pagewalk::kWalkSizes) {
        SCOPED_TRACE(qPrintable(pagewalk::walkSizeName(size)));
        ASSERT_NO_FATAL_FAILURE(openWindow(size));
        ASSERT_NO_FATAL_FAILURE(openFromSidebar(QStringLiteral("Admin")));
        ASSERT_TRUE(waitShown("adminSidebar"));
        QStringList pages;
        for (QQuickItem *item : itemsUnder(window->contentItem()))
            if (item->objectName().startsWith(QLatin1String("adminPage:")) && ScreenCheck::shown(item))
                pages << item->objectName();
        EXPECT_GE(pages.size(), 9) << qPrintable(pages.join(' '));
        for (const QString &name : pages) {
            ASSERT_NO_FATAL_FAILURE(pressNamed(name.toLatin1().constData()));
            ASSERT_TRUE(settle()) << qPrintable(name);
            const QString where = QLatin1String("admin-") + name.mid(name.indexOf(':') + 1);
            if (name == QLatin1String("adminPage:Analytics")) {
                QQuickItem *tabs = waitShown("analyticsTabs");
                ASSERT_TRUE(tabs);
                for (const char *tab : {"Overview", "Engagement", "Retention", "Feedback"}) {
                    ASSERT_NO_FATAL_FAILURE(pressCalled(tabs, QLatin1String(tab)));
                    walk(where + QLatin1Char('-') + QLatin1String(tab));
                }
                ASSERT_NO_FATAL_FAILURE(pressCalled(tabs, QStringLiteral("Overview")));
                continue;
            }
            walk(where);
            if (name == QLatin1String("adminPage:Users")) {
                // The second account of a hundred (the first is an administrator), its detail
                // and its ban question.
                QQuickItem *second = nullptr;
                for (QQuickItem *item : itemsUnder(window->contentItem()))
                    if (item->objectName() == QLatin1String("adminUserEmail") &&
                        item->property("text").toString() == QLatin1String("student.number.1@school.example.edu"))
                        second = item;
                ASSERT_NO_FATAL_FAILURE(press(second, QStringLiteral("the second account")));
                walk(QStringLiteral("admin-users-detail"));
                ASSERT_NO_FATAL_FAILURE(pressNamed("adminBanButton"));
                QQuickItem *question = waitShown("adminBanConfirm");
                ASSERT_TRUE(question) << "the ban question did not open";
                walk(QStringLiteral("admin-ban-question"), question);
                QTest::keyClick(window.get(), Qt::Key_Escape);
                ASSERT_TRUE(settleUntil([this] { return shown("adminBanConfirm") == nullptr; }, 30000))
                    << "the ban question stayed open";
            }
        }
    }
}
