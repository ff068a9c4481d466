#include "AnimationClock.h"
#include "DesignServicesForTests.h"
#include "FakeAuthManager.h"
#include "PlanningServices.h"
#include "QmlMessageCheck.h"
#include "SharedAppState.h"
#include "ShieldServicesForTests.h"
#include "StandInAccountServices.h"
#include "TestEnvironment.h"

#include "design/SpringMotion.h"
#include "foundation/Pages.h"
#include "habits/HabitStore.h"

#include <QEasingCurve>
#include <QFile>
#include <QMutex>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

// What the QML tests need beyond the views: an account for the habit store and its file, and
// the pages the window shows.
class TestSupport : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void activateHabits(const QString &account) { HabitStore::shared()->activate(account); }
    // Forgets the account and removes its file, so the next test starts fresh.
    Q_INVOKABLE void deactivateHabits()
    {
        HabitStore *store = HabitStore::shared();
        if (const auto id = store->userID())
            QFile::remove(HabitStore::filePath(*id));
        store->deactivate();
    }
    // The ids of the window's pages, each of which ShellPages.qml must build.
    Q_INVOKABLE QStringList pageIds() const
    {
        QStringList ids;
        for (const Pages::Page &p : Pages::all())
            ids << p.id;
        return ids;
    }
    // Signs the stand-in account in (an id) or out (empty), for what is stored per account.
    Q_INVOKABLE void setAccount(const QString &id)
    {
        standInAccount()->setUserID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    }
    // Qt Quick's spring for a response (seconds) and damping fraction, as the views' models give it.
    Q_INVOKABLE QVariantMap spring(double response, double dampingFraction) const
    {
        const SpringMotion::Parameters p = SpringMotion::forResponse(response, dampingFraction);
        return {{QStringLiteral("spring"), p.spring}, {QStringLiteral("damping"), p.damping}};
    }
    // The animation of the behaviour on `property` of the item called `itemName` under `root` (or
    // of `root` itself when the name is empty); made now if the behaviour has not yet run.
    Q_INVOKABLE QObject *behaviorAnimation(QObject *root, const QString &itemName, const QString &property) const
    {
        QObject *item = itemName.isEmpty() ? root : nullptr;
        QList<QObject *> queue{root};
        while (!item && !queue.isEmpty()) {
            QObject *o = queue.takeFirst();
            if (o->objectName() == itemName)
                item = o;
            queue += o->children();
            if (auto *quickItem = qobject_cast<QQuickItem *>(o))
                for (QQuickItem *child : quickItem->childItems())
                    queue << child;
        }
        if (!item)
            return nullptr;
        for (QObject *child : item->children()) {
            if (!child->inherits("QQuickBehavior") || child->property("targetProperty").value<QQmlProperty>().name() != property)
                continue;
            if (!child->property("animation").value<QObject *>())
                qmlExecuteDeferred(child);
            return child->property("animation").value<QObject *>();
        }
        return nullptr;
    }
    // A daily habit called `name` in the shared store, past the page's set-up; its id.
    Q_INVOKABLE QString addHabit(const QString &name)
    {
        HabitStore *store = HabitStore::shared();
        store->completeOnboarding(store->features(), false);
        Habit habit;
        habit.name = name;
        habit.symbol = QStringLiteral("book.fill");
        habit.createdAt = store->clock()->now();
        store->add(habit);
        return habit.id.toString(QUuid::WithoutBraces);
    }
    // Where a curve given as Qt Quick's `easing.bezierCurve` stands at `progress` (0 to 1).
    Q_INVOKABLE double eased(const QVariantList &curve, double progress) const
    {
        QEasingCurve c(QEasingCurve::BezierSpline);
        for (qsizetype i = 0; i + 5 < curve.size(); i += 6)
            c.addCubicBezierSegment(QPointF(curve[i].toDouble(), curve[i + 1].toDouble()),
                                    QPointF(curve[i + 2].toDouble(), curve[i + 3].toDouble()),
                                    QPointF(curve[i + 4].toDouble(), curve[i + 5].toDouble()));
        return c.valueForProgress(progress);
    }
    Q_INVOKABLE QString readHabitsFile(const QString &account) const
    {
        QFile f(HabitStore::filePath(account));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Runs tests/qml/tst_*.qml with the Sarvel module importable and private data folders.
class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
    {
        TestEnvironment::isolateProcess();
        standInPlatform().share();
        m_prefs = std::make_unique<Preferences>(Preferences::defaultPath());
        Preferences::setStandard(m_prefs.get());
        // The views reach the account group's services through their singletons.
        m_design = std::make_unique<DesignServicesForTests>(Preferences::standard());
        m_accountServices = std::make_unique<StandInAccountServices>(Preferences::standard());
        m_shield = std::make_unique<ShieldServicesForTests>(Preferences::standard());
        m_planning = std::make_unique<PlanningServices>();
    }

public slots:
    // The session services the views reach, for the whole run, as the application shares them,
    // over an account service with no one signed in.
    void applicationAvailable()
    {
        AccountService::setShared(&m_auth);
        auto services = stateServices(Clock::system());
        services.auth = &m_auth;
        m_session = std::make_unique<SharedSession>(services);
    }
    void cleanupTestCase()
    {
        m_session.reset();
        AccountService::setShared(nullptr);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        static const bool registered = qmlRegisterSingletonInstance("SarvelTest", 1, 0, "AnimationClock", &m_clock) >= 0 &&
            qmlRegisterSingletonInstance("SarvelTest", 1, 0, "TestSupport", &m_support) >= 0;
        Q_UNUSED(registered);
    }

private:
    AnimationClock m_clock;
    TestSupport m_support;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<DesignServicesForTests> m_design;
    std::unique_ptr<StandInAccountServices> m_accountServices;
    std::unique_ptr<ShieldServicesForTests> m_shield; // what the views reach through shared()
    std::unique_ptr<PlanningServices> m_planning;
    FakeAuthManager m_auth;
    std::unique_ptr<SharedSession> m_session;
};

namespace {

// The messages of QuickTest's plain-text log ("QWARN  : sarvel_qml::Case::test_x() <message>",
// a message's further lines below it) that fail by the QML message list, each with the test that
// printed it.
QStringList failingMessagesOfLog(const QString &log)
{
    static const QRegularExpression entry(QStringLiteral("^(QWARN|QCRITICAL|QFATAL|QSYSTEM) *: (\\S+?\\(.*?\\)) ?(.*)$"));
    static const QRegularExpression other(QStringLiteral(
        "^(PASS|FAIL!|XFAIL|XPASS|SKIP|BPASS|BFAIL|BXPASS|BXFAIL|QDEBUG|QINFO|INFO|RESULT|Totals:|Config:|\\*{9}| +Loc: )"));
    QStringList failing;
    QString test;
    QString message;
    const auto judge = [&] {
        if (!message.isEmpty() && QmlMessageCheck::verdictOf(QmlMessageCheck::rules(), message) == QmlMessageCheck::Verdict::Fails)
            failing << test + QStringLiteral(": ") + message;
        message.clear();
    };
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = entry.match(line); m.hasMatch()) {
            judge();
            test = m.captured(2);
            message = m.captured(3);
        } else if (other.match(line).hasMatch()) {
            judge();
        } else if (!message.isEmpty()) {
            message += QLatin1Char('\n') + line;
        }
    }
    judge();
    return failing;
}

} // namespace

// QuickTest's log takes every message while its tests run and passes none on: its text is copied
// to a file and read once they are done; the check's own handler takes what comes before and after.
// A QML error or warning fails the run, named with the test that printed it.
int main(int argc, char **argv)
{
    // Kept for the whole process: a message may come while it ends.
    static QStringList *const failing = new QStringList;
    static QMutex *const failingLock = new QMutex;
    if (!QmlMessageCheck::install([](const QString &printed) {
            const QMutexLocker lock(failingLock);
            *failing << QStringLiteral("outside the tests: ") + printed;
        }))
        return 1;
    QTemporaryDir logDir;
    if (!logDir.isValid())
        return 1;
    const QByteArray logFile = logDir.filePath(QStringLiteral("log.txt")).toUtf8();
    std::vector<QByteArray> args(argv, argv + argc);
    if (std::none_of(args.begin(), args.end(), [](const QByteArray &a) { return a == "-o"; }))
        args.insert(args.end(), {"-o", "-,txt"});
    // Every warning is logged: by default QuickTest stops after 2000.
    args.insert(args.end(), {"-o", logFile + ",txt", "-maxwarnings", "0"});
    std::vector<char *> argvWithLog;
    for (QByteArray &a : args)
        argvWithLog.push_back(a.data());
    argvWithLog.push_back(nullptr);

    int result = 0;
    {
        Setup setup;
        result = quick_test_main_with_setup(int(args.size()), argvWithLog.data(), "sarvel_qml", nullptr, &setup);
    }
    QFile log(QString::fromUtf8(logFile));
    if (!log.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "QuickTest's log is missing: %s\n", logFile.constData());
        return 1;
    }
    const QMutexLocker lock(failingLock);
    *failing += failingMessagesOfLog(QString::fromUtf8(log.readAll()));
    for (const QString &f : std::as_const(*failing))
        std::fprintf(stdout, "FAIL!  : QML message in %s\n", qPrintable(f));
    if (!failing->isEmpty()) {
        std::fprintf(stdout, "%d QML message(s) failed the run\n", int(failing->size()));
        return qMax(result, 1);
    }
    return result;
}

#include "tst_qml.moc"
