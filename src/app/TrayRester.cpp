#include "TrayRester.h"

#include "AppServices.h"
#include "QmlEngineHost.h"
#include "SelfExec.h"
#include "SingleInstance.h"
#include "account/KeychainStore.h"
#include "admin/AdminManager.h"
#include "assistant/VoiceAssistant.h"
#include "ai/AIDigestStore.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Preferences.h"
#include "foundation/SaveNotice.h"
#include "session/RestCarry.h"
#include "settings/AppUpdater.h"
#include "screentime/NowPlayingService.h"
#include "network/SecureNetwork.h"
#include "session/LaunchOrigin.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "session/TrayRest.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

bool TrayRester::takeRestedStart()
{
    const bool rested = qgetenv(restedVariable()) == "1";
    qunsetenv(restedVariable().constData());
    return rested;
}

bool TrayRester::canRestHere()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && SelfExec::executableUnchanged();
}

QString TrayRester::carryPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(SingleInstance::defaultName() + QStringLiteral(".carry"));
}

TrayRester::TrayRester(const AppServices &services, QmlEngineHost *views, SingleInstance *instance, WebScheduler *scheduler,
                       QObject *parent)
    : QObject(parent), m_services(services), m_views(views), m_instance(instance)
{
    SelfExec::rememberExecutable();
    m_rest = new TrayRest(TrayRest::Services{scheduler, TrayRest::delayFromEnvironment()}, this);

    // Every window of the views holds their engine; the engine goes with the last of them.
    connect(views, &QmlEngineHost::engineCreated, m_rest, [this] {
        m_rest->setViewsLoaded(true);
        m_rest->setWindowsOpen(true);
    });
    connect(views, &QmlEngineHost::engineDestroyed, m_rest, [this] { m_rest->setWindowsOpen(false); });
    if (views->engine()) {
        m_rest->setViewsLoaded(true);
        m_rest->setWindowsOpen(true);
    }

    MeboAppStateManager *state = services.state;
    auto session = [this, state] {
        // Running, or set up and not yet ended (paused, or its intro playing): a session that is
        // not running is kept only in this image's memory. Or its countdown page on show.
        m_rest->setHold(QStringLiteral("session"),
                        state->isTimerActive() || state->isGoalDefined() || state->isCountdownPresented());
    };
    connect(state, &MeboAppStateManager::isTimerActiveChanged, m_rest, session);
    connect(state, &MeboAppStateManager::isGoalDefinedChanged, m_rest, session);
    connect(state, &MeboAppStateManager::isCountdownPresentedChanged, m_rest, session);
    session();

    // What is under way already when the rester is made counts from the start.
    NetworkActivity *network = SecureNetwork::activity();
    connect(network, &NetworkActivity::inFlightChanged, m_rest,
            [this](int count) { m_rest->setHold(QStringLiteral("request"), count > 0); });
    m_rest->setHold(QStringLiteral("request"), network->inFlight() > 0);

    // Media lowered while the assistant speaks stays lowered only in this image's memory.
    if (NowPlayingService *media = services.nowPlaying) {
        connect(media, &NowPlayingService::loweringChanged, m_rest,
                [this, media] { m_rest->setHold(QStringLiteral("media"), media->isLowering()); });
        m_rest->setHold(QStringLiteral("media"), media->isLowering());
    }

    // The assistant at work (listening, thinking, speaking) or loading its voice: a reply would be
    // cut off, and a voice loading has a helper the fresh image could not collect.
    if (VoiceAssistant *assistant = services.assistant) {
        auto busy = [this, assistant] {
            m_rest->setHold(QStringLiteral("assistant"),
                            assistant->phase() != VoiceAssistant::Phase::idle || assistant->isWarmingVoice());
        };
        connect(assistant, &VoiceAssistant::phaseChanged, m_rest, busy);
        connect(assistant, &VoiceAssistant::warmingVoiceChanged, m_rest, busy);
        busy();
    }

    // A change that could not be written lives only in this image's memory until it is.
    if (SaveNotice *saves = services.saveNotice) {
        connect(saves, &SaveNotice::failingChanged, m_rest,
                [this, saves] { m_rest->setHold(QStringLiteral("save"), saves->isFailing()); });
        m_rest->setHold(QStringLiteral("save"), saves->isFailing());
    }

    connect(m_rest, &TrayRest::restDue, this, &TrayRester::rest);
}

TrayRester::~TrayRester() = default;

bool TrayRester::saveForRest()
{
    // What a quit saves, without the quit's own once-only last step: should the exec fail, this
    // image goes on and its real quit saves again.
    m_services.quit->saveHeld();
    if (m_services.prefs)
        m_services.prefs->flush();
    // A file that still cannot be written holds the rest, as anything under way does.
    return !m_services.saveNotice || !m_services.saveNotice->isFailing();
}

void TrayRester::rest()
{
    if (!canRestHere())
        return;
    // A keyring call still running (a token being stored) must land first.
    if (!m_services.keychain->waitForIdle(2000)) {
        m_rest->postpone();
        return;
    }
    if (!saveForRest()) {
        qCInfo(lcApp, "TrayRester: not resting; a change could not be saved yet");
        return;
    }
    qCInfo(lcApp, "TrayRester: resting; this process starts afresh without its windows");
    // What only memory holds, for the same account in the fresh image.
    RestCarry carry;
    carry.updateChecked = m_services.updater->lastChecked();
    if (const std::optional<QString> id = m_services.state->accountUserID()) {
        carry.userID = *id;
        carry.isAdmin = m_services.admin->isAdmin();
        if (m_services.coursework->hasSynced()) {
            carry.assignments = m_services.coursework->fetchedAssignments();
            carry.assignmentsSynced = m_services.coursework->lastSynced();
        }
        carry.remindersDigest = m_services.digests->reminders();
        carry.weekDigest = m_services.digests->week();
    }
    const QString path = carryPath();
    if (path.isEmpty() || !carry.write(path))
        qCWarning(lcApp, "TrayRester: what memory held could not be kept; it is fetched again");
    // The on-device voice's helper is a child of this process: ended and collected now, or the
    // fresh image keeps it as a zombie for its whole life.
    if (m_services.assistant)
        m_services.assistant->releaseVoice();
    m_instance->prepareForExec();
    const QString failed = SelfExec::restart({{restedVariable(), "1"}, {LaunchOrigin::loginItemVariable().toUtf8(), "1"}});
    // Still here: the old image goes on as it was, listening again; the marks meant for the new
    // image are not passed on to programs this one starts.
    qCWarning(lcApp, "TrayRester: could not start afresh: %s", qPrintable(failed));
    qunsetenv(restedVariable().constData());
    qunsetenv(LaunchOrigin::loginItemVariable().toUtf8().constData());
    m_instance->claim();
}
