#include "AnimationClock.h"
#include "DesignServicesForTests.h"
#include "FakeAuthManager.h"
#include "PlanningServices.h"
#include "SharedAppState.h"
#include "ShieldServicesForTests.h"
#include "StandInAccountServices.h"
#include "TestEnvironment.h"

#include "design/SpringMotion.h"
#include "foundation/Pages.h"
#include "habits/HabitStore.h"

#include <QFile>
#include <QQuickItem>
#include <QQmlProperty>
#include <QVariantMap>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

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

QUICK_TEST_MAIN_WITH_SETUP(sarvel_qml, Setup)

#include "tst_qml.moc"
