#include "SarvelApplication.h"

#include "AppFont.h"
#include "AudioChimePlayer.h"
#include "ControlAccessible.h"
#include "FirstFrame.h"
#include "DesktopAnimationSetting.h"
#include "account/AgeGate.h"
#include "design/MotionPreference.h"
#include "CheckInPanels.h"
#include "LibsecretStore.h"
#include "LinuxInputState.h"
#include "LinuxLoginItem.h"
#include "LinuxNotifier.h"
#include "MprisMediaPlayers.h"
#include "LinuxScriptRunner.h"
#include "LinuxShortcutsTool.h"
#include "LinuxWebAuthSession.h"
#include "LinuxWorkspace.h"
#include "LogindSessionEvents.h"
#include "AccountActivationBindings.h"
#include "AccountTeardownBindings.h"
#include "MeboAppDelegate.h"
#include "QmlEngineHost.h"
#include "habits/HabitReminders.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "TimerCensus.h"
#include "TrayController.h"
#include "TrayRester.h"
#include "session/RestCarry.h"
#include "design/IntroCover.h"
#include "AppIconProvider.h"
#include "VideoCheckWindow.h"
#include "TurnstileCheckWindow.h"
#include "account/TurnstileGate.h"
#include "shield/VideoCheckManager.h"
#include "shield/VideoEducationCheck.h"
#include "ai/AITaskFormatter.h"
#include "VdirEventStore.h"
#include "calendar/AppleCalendarBridge.h"
#include "foundation/LogRedaction.h"
#include "foundation/WebScheduler.h"
#include "platform/WebAuthSession.h"
#include "coursework/GoogleClassroom.h"
#include "assistant/ServicesAssistantWorld.h"
#include "guards/SessionGuards.h"
#include "session/AppCommands.h"
#include "session/AppQuit.h"
#include "session/LaunchOrigin.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/AppBlockingManager.h"
#include "home/AuthGateModel.h"
#include "settings/AppUpdater.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QQmlEngine>
#include <QElapsedTimer>
#include <QSessionManager>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QtQml/qqmlextensionplugin.h>

#include <QOpenGLContext>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {
QOpenGLContext *g_sharedContext = nullptr;

// For the benchmark: what start-up spends before the first frame, in milliseconds since main().
QElapsedTimer g_sinceStart;
void benchMark(const char *what)
{
    static const bool on = qEnvironmentVariableIsSet("SARVEL_BENCH");
    if (!on)
        return;
    fprintf(stderr, "sarvel-bench: mark %s %lld ms\n", what, static_cast<long long>(g_sinceStart.elapsed()));
    fflush(stderr);
}

// Takes the window's keyboard away, then the window. Qt 6.4 crashes taking down a window whose
// item holding the keyboard lies in a top item the window counts twice (a ShaderEffectSource
// copies it, as the moments' backdrop copies the page): that top item outlives the window's root
// in the window, and the keyboard is taken from it against a root that has already left. With
// no item holding the keyboard, nothing is taken.
void takeDown(QQuickWindow *window)
{
    if (!window)
        return;
    // Each step hands the keyboard to the scope around the item that had it, up to the root.
    for (int step = 0; step < 64; ++step) {
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || focused == window->contentItem())
            break;
        focused->setFocus(false);
        if (window->activeFocusItem() == focused)
            break;
    }
    delete window;
}

// The render thread's marks, once per window and taken on that thread, so a busy GUI thread
// does not delay them: the first sync (the GUI thread has polished the scene), the first frame
// drawn, and the first frame on screen.
void watchStartMarks(QQuickWindow *window, QElapsedTimer building)
{
    struct Once
    {
        std::atomic_bool synced{false}, rendered{false}, swapped{false};
    };
    auto once = std::make_shared<Once>();
    QObject::connect(
        window, &QQuickWindow::sceneGraphInitialized, window, [] { benchMark("scene graph ready"); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [once] {
            if (!once->synced.exchange(true))
                benchMark("first sync");
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [once] {
            if (!once->rendered.exchange(true))
                benchMark("first frame drawn");
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [once, building] {
            if (once->swapped.exchange(true))
                return;
            benchMark("first frame");
            fprintf(stderr, "sarvel-bench: first-frame %lld ms\n", static_cast<long long>(building.elapsed()));
            fflush(stderr);
        },
        Qt::DirectConnection);
}

void dropSharedGraphicsContext()
{
    if (qt_gl_global_share_context() == g_sharedContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_sharedContext;
    g_sharedContext = nullptr;
}

QOpenGLContext *makeGraphicsContext()
{
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCWarning(lcApp, "SarvelApplication: no OpenGL context could be made; web components will not draw");
    return context;
}

// Making the first context loads and sets up the GL driver (with a software driver, a compiler
// too), which takes as long as compiling the window. A window about to be built has it made on a
// worker meanwhile, then handed to the GUI thread.
QThread *g_contextMaker = nullptr;
bool g_compilingMainWindow = false;
QOpenGLContext *g_madeContext = nullptr;

void startSharedGraphicsContext()
{
    if (qt_gl_global_share_context() || g_contextMaker)
        return;
    QThread *gui = QCoreApplication::instance()->thread();
    g_contextMaker = QThread::create([gui] {
        QOpenGLContext *context = makeGraphicsContext();
        benchMark("graphics driver loaded");
        context->moveToThread(gui);
        g_madeContext = context;
    });
    g_contextMaker->setObjectName(QStringLiteral("sarvel-gl-setup"));
    g_contextMaker->start();
}

// The web views draw into textures that the windows' scenes show, so every window's GL context
// shares with one global context. It is made before the first window, not with the application
// object: a copy started at login that stays in the tray loads neither the GL driver nor the web
// engine (the engine's library is loaded by the first view, and finds this context there).
void ensureSharedGraphicsContext()
{
    if (qt_gl_global_share_context())
        return;
    if (g_contextMaker) {
        g_contextMaker->wait();
        delete g_contextMaker;
        g_contextMaker = nullptr;
        g_sharedContext = g_madeContext;
        g_madeContext = nullptr;
    } else {
        g_sharedContext = makeGraphicsContext();
    }
    qt_gl_set_global_share_context(g_sharedContext);
    qAddPostRoutine(dropSharedGraphicsContext);
}

} // namespace

int SarvelApplication::run(int argc, char *argv[])
{
    g_sinceStart.start();
    // Before any thread exists: a quit signal from now on, or one held across a rest's exec,
    // waits for the quit rules.
    QuitSignals::install();
    LogRedaction::install();
    // The scene graph draws with OpenGL, which the web views need; the context itself waits for
    // the first window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication app(argc, argv);
    // Before any window: a screen reader hears the controls through it.
    ControlAccessible::install();
    benchMark("application object");
    QApplication::setApplicationName(QStringLiteral("Sarvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sarvel"));
    QApplication::setDesktopFileName(QStringLiteral("sarvel"));
    QApplication::setApplicationVersion(QStringLiteral(SARVEL_VERSION));
    QApplication::setQuitOnLastWindowClosed(MeboAppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    const bool loginItem = LaunchOrigin::takeLoginItemLaunch();
    // A fresh image after a rest: the student saw the launch already.
    const bool rested = TrayRester::takeRestedStart();

    // Only one copy runs: a second one brings the running copy forward (where a session may be
    // running behind its commitment gate) and leaves, so two copies never write the same files.
    // A copy the browser starts with a sign-in callback hands it to the running copy and leaves.
    QByteArray message = "activate";
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("sarvel://")) || GoogleClassroom::isCallback(arg))
            message = arg.toUtf8();
    }
    SingleInstance instance(SingleInstance::defaultName());
    if (!instance.claim(message))
        return 0;

    // A file left by a rest that never finished (or by an earlier image) is read once and gone.
    std::optional<RestCarry> carried = RestCarry::take(TrayRester::carryPath());
    SarvelApplication sarvel;
    sarvel.m_rested = rested;
    if (rested && carried)
        sarvel.m_services.restCarry = &*carried;
    QObject::connect(&instance, &SingleInstance::messageReceived, &sarvel, [&sarvel](const QByteArray &m) {
        if (m == "activate")
            sarvel.showMainWindow();
        else if (m.startsWith("sarvel://") || GoogleClassroom::isCallback(QString::fromUtf8(m)))
            sarvel.services().webAuth->handleCallback(QUrl::fromEncoded(m));
        else if (m == "quit")
            sarvel.services().quit->requestQuit();
    });
    if (!sarvel.start(!loginItem))
        return 1;
    TrayRester rester(sarvel.services(), sarvel.views(), &instance, WebScheduler::system());
    return app.exec();
}

SarvelApplication::SarvelApplication(QObject *parent) : QObject(parent)
{}

SarvelApplication::~SarvelApplication()
{
    AppQuit::setTerminateHandler(nullptr);
    if (m_services.gate)
        AuthGateModel::setShared(nullptr);
    AppCommands::setShared(nullptr);
    SessionGuards::setShared(nullptr);
    // Windows made from the engine go before it.
    delete m_checkInPanels;
    delete m_videoCheck;
    delete m_turnstileCheck;
    delete m_trayPanel;
    takeDown(m_window);
    delete m_views;
    // What reads the services goes before them; they go in the reverse of their building.
    delete m_tray;
    delete m_delegate;
    m_services.destroy();
}

void SarvelApplication::wireServices()
{
    m_services.build(this);
    if (m_rested)
        m_services.introCover->setRevealPlayed(true);
    // After a rest the update check keeps the rhythm of the image before.
    if (m_services.restCarry && m_services.restCarry->updateChecked)
        m_services.updater->resumeAfterCheckAt(*m_services.restCarry->updateChecked);
    connect(m_services.guards, &SessionGuards::showAppRequested, this, &SarvelApplication::showMainWindow);
    connect(m_services.assistantWorld, &ServicesAssistantWorld::showAppRequested, this, &SarvelApplication::showMainWindow);

    m_quit = m_services.quit;
    m_quit->bringForward = [this] {
        // Only a window on screen comes forward; a closed one waits for the tray.
        if (m_window && m_window->isVisible())
            showMainWindow();
    };
    m_quit->terminate = [] { QCoreApplication::quit(); };
    // The question before a quit that would lose changes is asked in the window, closed or not.
    m_quit->showWindow = [this] { showMainWindow(); };
    // Log-out through the desktop's session manager: its request to save comes first, then its
    // request to end (a quit event from the platform, or SIGTERM).
    connect(
        qApp, &QGuiApplication::commitDataRequest, m_quit, [this](QSessionManager &) { m_quit->sessionEndAnnounced(); },
        Qt::DirectConnection);
    qApp->installEventFilter(this);
    AppQuit::setTerminateHandler([quit = QPointer<QuitController>(m_quit)] {
        if (quit)
            quit->requestQuit();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, m_quit, &QuitController::willTerminate);

    m_delegate = new MeboAppDelegate(m_services, this);
    m_delegate->showWindow = [this] { showMainWindow(); };

    AuthGateModel *gate = m_services.gate;
    // The signed-in benchmark waits for this line.
    if (qEnvironmentVariableIsSet("SARVEL_BENCH")) {
        connect(gate, &AuthGateModel::activated, this, [](const QString &, bool) {
            fprintf(stderr, "sarvel-bench: activated\n");
            fflush(stderr);
        });
    }
    gate->start();
}

namespace {
// The bundled faces (about a megabyte) are read by the first view that can draw them; a copy that
// stays in the tray never reads them. For the window shown at start they are read on a thread of
// their own while the window compiles (the font database may be used from any thread), and the
// window waits for them only before it is created.
QThread *g_fontReader = nullptr;
bool g_fontsRegistered = false;

void startReadingFonts()
{
    if (g_fontsRegistered || g_fontReader)
        return;
    // Made here, so it lives on the GUI thread.
    AppFont *fonts = AppFont::shared();
    g_fontReader = QThread::create([fonts] {
        fonts->registerFonts(QStringLiteral(":/fonts"));
        benchMark("fonts registered");
    });
    g_fontReader->setObjectName(QStringLiteral("sarvel-fonts"));
    g_fontReader->start();
}

void registerFontsOnce()
{
    if (g_fontsRegistered)
        return;
    startReadingFonts();
    g_fontReader->wait();
    delete g_fontReader;
    g_fontReader = nullptr;
    g_fontsRegistered = true;
}
} // namespace

bool SarvelApplication::start(bool showWindow)
{
    if (qEnvironmentVariableIsSet("SARVEL_BENCH")) {
        m_census = new TimerCensus(this);
        connect(qApp, &QCoreApplication::aboutToQuit, m_census, [this] {
            if (!m_window)
                m_census->print(QStringLiteral("while the window was closed"));
        });
    }
    // The window shown at once needs the GL driver: it is set up while the rest starts.
    if (showWindow)
        startSharedGraphicsContext();
    wireServices();
    benchMark("services wired");
    // A window shown at once has the bundled faces read now, while the GL driver starts beside it.
    if (showWindow)
        startReadingFonts();
    installSignalHandlers();

    // One engine for every window of the views, alive only while one of them is.
    m_views = new QmlEngineHost([] {
        // The main window waits for the context and the faces only once its views are compiled;
        // every other window (the tray panel, the check-in panels) has them at once.
        if (g_compilingMainWindow) {
            startSharedGraphicsContext();
            startReadingFonts();
        } else {
            ensureSharedGraphicsContext();
            registerFontsOnce();
        }
        auto *engine = new QQmlEngine();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        return engine;
    });
    m_videoCheck = new VideoCheckWindow(m_views, m_services.videoChecks);
    m_turnstileCheck = new TurnstileCheckWindow(m_views, m_services.turnstile);
    m_checkInPanels = new CheckInPanels(m_views, m_services.checkIns, m_services.motion);
    createTray();
    // A start at login builds no window until the user opens it from the tray.
    if (showWindow && !buildMainWindow())
        return false;
    m_delegate->applicationDidFinishLaunching(!showWindow);
    return true;
}

bool SarvelApplication::buildMainWindow()
{
    if (m_window)
        return true;
    QElapsedTimer building;
    building.start();
    g_compilingMainWindow = true;
    QQmlEngine *engine = m_views->acquire(this);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Sarvel/Main.qml")));
    g_compilingMainWindow = false;
    benchMark("window component compiled");
    // The window's scene shares its textures with this context from its first frame, and its texts
    // are set in the bundled faces.
    ensureSharedGraphicsContext();
    benchMark("graphics context made");
    registerFontsOnce();
    m_window = qobject_cast<QQuickWindow *>(component.create());
    benchMark("window created");
    if (!m_window) {
        qCWarning(lcApp, "SarvelApplication: the main window could not be built: %s", qPrintable(component.errorString()));
        m_views->release(this);
        return false;
    }
    showContentAfterFirstFrame(m_window);
    // Each time the window comes on screen it opens on the dashboard (the focus page while a
    // session runs). Closed, it is destroyed with its scene and graphics memory, and built
    // again when it is next opened.
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            m_services.state->setSelectedTab(QStringLiteral("dashboard"));
            m_services.guards->windowShown();
            return;
        }
        QTimer::singleShot(0, this, &SarvelApplication::destroyMainWindowIfClosed);
    });

    // The benchmark reads the time to the first frame off this line.
    if (qEnvironmentVariableIsSet("SARVEL_BENCH")) {
        watchStartMarks(m_window, building);
        // The gate's screen is loaded asynchronously, after the first frame.
        if (QObject *screen = m_window->findChild<QObject *>(QStringLiteral("gateScreen")))
            connect(screen, SIGNAL(loaded()), this, SLOT(markGateScreenLoaded()));
        // The padlock goes once the screen has shown itself whole: from then on it takes input.
        if (QObject *authGate = m_window->findChild<QObject *>(QStringLiteral("authGate")))
            connect(authGate, SIGNAL(shown()), this, SLOT(markGateScreenShown()));
    }
    return true;
}

void SarvelApplication::destroyMainWindowIfClosed()
{
    if (!m_window || m_window->isVisible())
        return;
    delete m_window;
    m_views->release(this);
    if (m_census)
        m_census->reset();
}

void SarvelApplication::showMainWindow()
{
    const bool fresh = !m_window;
    if (fresh && m_census)
        m_census->print(QStringLiteral("while the window was closed"));
    if (!buildMainWindow())
        return;
    if (fresh || !m_window->isVisible()) {
        if (QScreen *screen = m_window->screen()) {
            const QRect area = screen->availableGeometry();
            m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    benchMark("window shown");
}

void SarvelApplication::markGateScreenLoaded()
{
    benchMark("gate screen built");
}

void SarvelApplication::markGateScreenShown()
{
    benchMark("gate screen shown");
}

bool SarvelApplication::eventFilter(QObject *watched, QEvent *event)
{
    // A quit the rules have not let through comes from outside (the session manager's last
    // word, the platform): it goes through the rules like SIGTERM.
    if (watched == qApp && event->type() == QEvent::Quit && m_quit && !m_quit->isTerminating()) {
        QMetaObject::invokeMethod(m_quit, &QuitController::terminationRequested, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SarvelApplication::createTray()
{
    auto *menu = new QMenu();
    menu->addAction(QStringLiteral("Open Sarvel"), this, &SarvelApplication::showMainWindow);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quit Sarvel"), m_quit, &QuitController::requestQuit);
    auto *state = m_services.state;
    m_tray = new TrayController(
        [state] {
            MenuBarTimer::Snapshot s;
            s.isTimerActive = state->isTimerActive();
            s.isGoalDefined = state->isGoalDefined();
            s.secondsRemaining = state->timerSecondsRemaining();
            s.totalSeconds = state->timerTotalSeconds();
            s.goal = state->focusGoal();
            return s;
        },
        menu, this);
    connect(m_tray, &TrayController::activated, this, &SarvelApplication::toggleTrayPanel);
    connect(state, &MeboAppStateManager::isTimerActiveChanged, m_tray, &TrayController::refresh);
    connect(state, &MeboAppStateManager::isGoalDefinedChanged, m_tray, &TrayController::refresh);
    connect(state, &MeboAppStateManager::timerSecondsRemainingChanged, m_tray, &TrayController::refresh);
    connect(state, &MeboAppStateManager::timerTotalSecondsChanged, m_tray, &TrayController::refresh);
    DesktopAnimationSetting::ensureWatching(m_services.motion);
    if (auto *desktop = DesktopAnimationSetting::instance()) {
        m_tray->setDarkPanel(desktop->darkPanel());
        connect(desktop, &DesktopAnimationSetting::darkPanelChanged, m_tray,
                [this, desktop] { m_tray->setDarkPanel(desktop->darkPanel()); });
    }
    m_tray->show();
}

void SarvelApplication::toggleTrayPanel()
{
    if (m_trayPanel && m_trayPanel->isVisible()) {
        m_trayPanel->hide();
        return;
    }
    if (!m_trayPanel) {
        // The panel exists only while it is open.
        QQmlComponent component(m_views->acquire(m_tray), QUrl(QStringLiteral("qrc:/Sarvel/TrayPanelWindow.qml")));
        m_trayPanel = qobject_cast<QQuickWindow *>(component.create());
        if (!m_trayPanel) {
            qCWarning(lcApp, "SarvelApplication: the tray panel could not be built: %s", qPrintable(component.errorString()));
            m_views->release(m_tray);
            return;
        }
        connect(m_trayPanel, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                QTimer::singleShot(0, this, &SarvelApplication::destroyTrayPanelIfClosed);
        });
    }
    // Drop the panel below (or above) the tray icon, kept on the screen.
    QRect anchor = m_tray ? m_tray->iconGeometry() : QRect();
    if (!anchor.isValid())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    QPoint pos(anchor.center().x() - m_trayPanel->width() / 2, anchor.bottom() + 6);
    if (pos.y() + m_trayPanel->height() > area.bottom())
        pos.setY(anchor.top() - 6 - m_trayPanel->height());
    pos.setX(qBound(area.left(), pos.x(), area.right() - m_trayPanel->width()));
    pos.setY(qBound(area.top(), pos.y(), area.bottom() - m_trayPanel->height()));
    m_trayPanel->setPosition(pos);
    m_trayPanel->show();
    m_trayPanel->requestActivate();
}

void SarvelApplication::destroyTrayPanelIfClosed()
{
    if (!m_trayPanel || m_trayPanel->isVisible())
        return;
    delete m_trayPanel;
    m_views->release(m_tray);
}

void SarvelApplication::installSignalHandlers()
{
    const int fd = QuitSignals::readDescriptor();
    if (fd < 0 || findChild<QSocketNotifier *>(QStringLiteral("quitSignals")))
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    notifier->setObjectName(QStringLiteral("quitSignals"));
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (QuitSignals::take())
            m_quit->terminationRequested();
    });
}
