#include "SarvelApplication.h"

#include "AppFont.h"
#include "AudioChimePlayer.h"
#include "DesktopAnimationSetting.h"
#include "design/MotionPreference.h"
#include "CheckInPanels.h"
#include "LibsecretStore.h"
#include "LinuxNotifier.h"
#include "LinuxScriptRunner.h"
#include "LinuxShortcutsTool.h"
#include "LinuxWorkspace.h"
#include "LogindSessionEvents.h"
#include "MeboAppDelegate.h"
#include "habits/HabitReminders.h"
#include "SingleInstance.h"
#include "TrayController.h"
#include "AppIconProvider.h"
#include "VideoCheckWindow.h"
#include "shield/VideoCheckManager.h"
#include "VdirEventStore.h"
#include "calendar/AppleCalendarBridge.h"
#include "guards/SessionGuards.h"
#include "session/AppCommands.h"
#include "session/AppQuit.h"
#include "session/LaunchOrigin.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QtQml/qqmlextensionplugin.h>

#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <csignal>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

namespace {
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}
} // namespace

int SarvelApplication::run(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sarvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sarvel"));
    QApplication::setDesktopFileName(QStringLiteral("sarvel"));
    QApplication::setApplicationVersion(QStringLiteral(SARVEL_VERSION));
    QApplication::setQuitOnLastWindowClosed(MeboAppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    const bool loginItem = LaunchOrigin::takeLoginItemLaunch();

    // Only one copy runs: a second one brings the running copy forward (where a session may be
    // running behind its commitment gate) and leaves, so two copies never write the same files.
    SingleInstance instance(SingleInstance::defaultName());
    if (!instance.claim("activate"))
        return 0;

    SarvelApplication sarvel;
    QObject::connect(&instance, &SingleInstance::messageReceived, &sarvel, [&sarvel](const QByteArray &m) {
        if (m == "activate")
            sarvel.showMainWindow();
        else if (m == "quit")
            QuitController::shared()->requestQuit();
    });
    if (!sarvel.start(!loginItem))
        return 1;
    return app.exec();
}

SarvelApplication::SarvelApplication(QObject *parent) : QObject(parent) {}

SarvelApplication::~SarvelApplication()
{
    AppQuit::setTerminateHandler(nullptr);
    if (QuitController::shared() == m_quit)
        QuitController::setShared(nullptr);
    ChimePlayer::setShared(nullptr);
    SessionEvents::setShared(nullptr);
    delete m_checkInPanels; // its windows came from the engine
    delete m_engine;
}

void SarvelApplication::wireServices()
{
    static LibsecretStore secrets;
    SecretStore::setShared(&secrets);
    EventStore::setShared(new VdirEventStore(qApp));
    Workspace::setShared(new LinuxWorkspace(QString(), QStringList(), qApp));
    static LinuxScriptRunner scripts;
    ScriptRunner::setShared(&scripts);
    static LinuxShortcutsTool shortcuts;
    ShortcutsTool::setShared(&shortcuts);
    auto *notifier = new LinuxNotifier(Clock::system(), this);
    notifier->setForegroundCheck([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
    Notifier::setShared(notifier);
    HabitReminders::installPresenter();
    m_sessionEvents = new LogindSessionEvents(this);
    SessionEvents::setShared(m_sessionEvents);
    m_chime = new AudioChimePlayer(this);
    ChimePlayer::setShared(m_chime);

    AppleCalendarBridge::shared();
    MeboAppStateManager *state = MeboAppStateManager::shared();
    FocusModeManager::shared()->repairAfterCrash();
    AppCommands::shared();
    connect(SessionGuards::shared(), &SessionGuards::showAppRequested, this, &SarvelApplication::showMainWindow);

    m_quit = new QuitController(state, this);
    QuitController::setShared(m_quit);
    m_quit->bringForward = [this] {
        // Only a window on screen comes forward; a closed one waits for the tray.
        if (m_window && m_window->isVisible())
            showMainWindow();
    };
    m_quit->terminate = [] { QCoreApplication::quit(); };
    AppQuit::setTerminateHandler([] {
        if (QuitController *quit = QuitController::shared())
            quit->requestQuit();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, m_quit, &QuitController::willTerminate);

    m_delegate = new MeboAppDelegate(m_quit, this);
    m_delegate->showWindow = [this] { showMainWindow(); };
}

bool SarvelApplication::start(bool showWindow)
{
    wireServices();
    AppFont::shared()->registerFonts(QStringLiteral(":/fonts"));
    installSignalHandlers();

    m_engine = new QQmlApplicationEngine();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
    new VideoCheckWindow(m_engine, VideoCheckManager::shared(), this);
    m_engine->load(QUrl(QStringLiteral("qrc:/Sarvel/Main.qml")));
    const auto roots = m_engine->rootObjects();
    if (roots.isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow *>(roots.first());
    if (!m_window)
        return false;
    // Each time the window comes on screen it opens on the dashboard (the focus page while a
    // session runs).
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            MeboAppStateManager::shared()->setSelectedTab(QStringLiteral("dashboard"));
            SessionGuards::shared()->windowShown();
            return;
        }
        // Closed to the tray: hand the window's graphics memory back while it is away.
        m_window->releaseResources();
        m_engine->trimComponentCache();
        QTimer::singleShot(0, this, [] { malloc_trim(0); });
    });

    // The benchmark reads the first frame off this line.
    if (qEnvironmentVariableIsSet("SARVEL_BENCH")) {
        connect(m_window, &QQuickWindow::frameSwapped, this, [] {
            static bool once = false;
            if (!once) {
                once = true;
                fprintf(stderr, "sarvel-bench: first-frame\n");
                fflush(stderr);
            }
        });
    }

    m_checkInPanels = new CheckInPanels(m_engine, CheckInWindowManager::shared());
    createTray();
    m_delegate->applicationDidFinishLaunching(!showWindow);
    return true;
}

void SarvelApplication::showMainWindow()
{
    if (!m_window)
        return;
    if (!m_window->isVisible()) {
        if (QScreen *screen = m_window->screen()) {
            const QRect area = screen->availableGeometry();
            m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SarvelApplication::createTray()
{
    auto *menu = new QMenu();
    menu->addAction(QStringLiteral("Open Sarvel"), this, &SarvelApplication::showMainWindow);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quit Sarvel"), this, [] { QuitController::shared()->requestQuit(); });
    auto *state = MeboAppStateManager::shared();
    m_tray = new TrayController([state] {
        MenuBarTimer::Snapshot s;
        s.isTimerActive = state->isTimerActive();
        s.isGoalDefined = state->isGoalDefined();
        s.secondsRemaining = state->timerSecondsRemaining();
        s.totalSeconds = state->timerTotalSeconds();
        s.goal = state->focusGoal();
        return s;
    }, menu, this);
    connect(m_tray, &TrayController::activated, this, &SarvelApplication::toggleTrayPanel);
    connect(state, &MeboAppStateManager::isTimerActiveChanged, m_tray, &TrayController::refresh);
    connect(state, &MeboAppStateManager::isGoalDefinedChanged, m_tray, &TrayController::refresh);
    connect(state, &MeboAppStateManager::timerSecondsRemainingChanged, m_tray, &TrayController::refresh);
    connect(state, &MeboAppStateManager::timerTotalSecondsChanged, m_tray, &TrayController::refresh);
    DesktopAnimationSetting::ensureWatching(MotionPreference::shared());
    if (auto *desktop = DesktopAnimationSetting::instance()) {
        m_tray->setDarkPanel(desktop->darkPanel());
        connect(desktop, &DesktopAnimationSetting::darkPanelChanged, m_tray, [this, desktop] { m_tray->setDarkPanel(desktop->darkPanel()); });
    }
    m_tray->show();
}

void SarvelApplication::toggleTrayPanel()
{
    if (!m_trayPanel) {
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Sarvel/TrayPanelWindow.qml")));
        m_trayPanel = qobject_cast<QQuickWindow *>(component.create());
        if (!m_trayPanel) {
            qWarning("SarvelApplication: the tray panel could not be built: %s", qPrintable(component.errorString()));
            return;
        }
    }
    if (m_trayPanel->isVisible()) {
        m_trayPanel->hide();
        return;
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

void SarvelApplication::installSignalHandlers()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        QuitController::shared()->requestQuit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
