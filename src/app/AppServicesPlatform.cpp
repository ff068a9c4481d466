#include "AppServices.h"

#include "AppIconProvider.h"
#include "ApplicationEntry.h"
#include "AudioChimePlayer.h"
#include "BrowserBridge.h"
#include "KokoroVoiceEngine.h"
#include "LibsecretStore.h"
#include "LinuxInputState.h"
#include "LinuxLoginItem.h"
#include "LinuxNotifier.h"
#include "LinuxScriptRunner.h"
#include "LinuxShortcutsTool.h"
#include "LinuxWebAuthSession.h"
#include "LinuxWorkspace.h"
#include "LogindSessionEvents.h"
#include "MprisMediaPlayers.h"
#include "PocketsphinxRecognizer.h"
#include "QtAudioCapture.h"
#include "QtSpeechPlayer.h"
#include "QtSpeechSynthesizer.h"
#include "SpeechdSynthesizer.h"
#include "VdirEventStore.h"
#include "coursework/GoogleClassroom.h"
#include "design/SarvelLogo.h"
#include "foundation/Clock.h"
#include "foundation/DataFolder.h"
#include "account/KeychainStore.h"
#include "foundation/Preferences.h"
#include "platform/Worker.h"
#include "session/LaunchOrigin.h"
#include "settings/BrowserBridgeFiles.h"
#include "settings/InstallLayout.h"
#include "shield/DistractionRules.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

void AppServices::build(QObject *owner)
{
    Worker::setBackground(&lanes.background);
    // Unset when the services go, after the last of them.
    m_owned.push_back([] { Worker::setBackground(nullptr); });
    buildPlatform(owner);
    buildGroups(owner);
}

void AppServices::buildPlatform(QObject *owner)
{
    if (!clock)
        clock = Clock::system();
    Clock::setShared(clock);
    // Unset when the services go, after every one built later.
    m_owned.push_back([] { Clock::setShared(nullptr); });

    // The secret store is built first, so it goes last (see destroy).
    if (!secrets)
        secrets = own(new LibsecretStore());
    keychain = own(new KeychainStore(secrets, lanes.keyring));
    if (!prefs)
        prefs = own(new Preferences(Preferences::defaultPath()));
    Preferences::setStandard(prefs);
    // Unset when the services go, before the store itself.
    m_owned.push_back([] { Preferences::setStandard(nullptr); });
    if (!events)
        events = own(new VdirEventStore(prefs, &lanes.background, owner));
    EventStore::setShared(events);
    if (!workspace) {
        // The desktop layer keeps its hands off what the Shield never closes.
        const DesktopEntries::Rules rules{DistractionRules::neverBlockableBundleIDs() + QStringList{DistractionRules::ownBundleID()},
                                          &DistractionRules::categoryFromDesktopCategories, DistractionRules::ownBundleID(),
                                          QStringLiteral("Sarvel")};
        workspace = own(new LinuxWorkspace(rules, lanes.desktopEntries, QString(), QStringList(), owner));
    }
    Workspace::setShared(workspace);
    if (!scripts) {
        // Browsers are reached through the Sarvel extension, whose native host connects here.
        // Only the host installed in the data folder, or the one built beside the application,
        // is heard.
        auto *bridge = own(new BrowserBridge(
            BrowserBridge::applicationConfig(DataFolder::path(), QCoreApplication::applicationDirPath(), [](const QString &browser) {
                return BrowserBridgeFiles::isSetUp(BrowserBridgeFiles::Paths::standard(), browser);
            })));
        bridge->start();
        scripts = own(new LinuxScriptRunner(bridge));
    }
    ScriptRunner::setShared(scripts);
    if (!shortcuts)
        shortcuts = own(new LinuxShortcutsTool());
    if (!webAuth) {
        const QString launcher = InstallLayout::launcherPath(QCoreApplication::applicationFilePath());
        auto *linuxWebAuth = own(new LinuxWebAuthSession(launcher));
        // The Classroom sign-in comes back under the reversed client identifier.
        const QStringList schemes = GoogleClassroom::isConfigured() ? QStringList{GoogleClassroom::callbackScheme()}
                                                                    : QStringList();
        linuxWebAuth->setExtraSchemes(schemes);
        webAuth = linuxWebAuth;
        // The program's own desktop entry and the icon it names, as an installed program has,
        // from the first start on.
        const QString icons = ApplicationEntry::userIconsFolder();
        lanes.background.run(
            owner,
            [launcher, schemes, icons, svg = SarvelLogo::appIconSvg()] {
                QString error;
                if (!ApplicationEntry::writeAtStart(launcher, schemes, DesktopEntries::applicationFolders(), &error))
                    qCWarning(lcApp, "AppServices: could not write the application's desktop entry: %s", qPrintable(error));
                bool written = false;
                if (!ApplicationEntry::writeIcon(ApplicationEntry::iconPath(icons), svg, &written, &error))
                    qCWarning(lcApp, "AppServices: could not write the application's icon: %s", qPrintable(error));
                return written;
            },
            [icons](bool written) {
                // A folder the icon themes were read without until now.
                if (written)
                    AppIconProvider::addIconFolder(icons);
            });
    }
    if (!notifier) {
        auto *linuxNotifier = own(new LinuxNotifier([c = clock] { return c->now(); }, owner));
        linuxNotifier->setForegroundCheck([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
        notifier = linuxNotifier;
    }
    Notifier::setShared(notifier);
    if (!input)
        input = own(new LinuxInputState());
    InputState::setShared(input);
    if (!loginItem)
        loginItem = own(new LinuxLoginItem(InstallLayout::launcherPath(QCoreApplication::applicationFilePath()),
                                           LaunchOrigin::loginItemVariable()));
    if (!mediaPlayers)
        mediaPlayers = own(new MprisMediaPlayers(owner));
    if (!sessionEvents)
        sessionEvents = own(new LogindSessionEvents(owner));
    if (!chime)
        chime = own(new AudioChimePlayer(owner));
    isApplicationActive = [] {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
            QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    onApplicationResigned = [](QObject *context, std::function<void()> resigned) {
        if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, context,
                             [resigned = std::move(resigned)](Qt::ApplicationState s) {
                                 if (s != Qt::ApplicationActive)
                                     resigned();
                             });
        }
    };
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // --- The voice assistant's devices: each opens or loads nothing until first used.
    if (!audioCapture)
        audioCapture = own(new QtAudioCapture(owner));
    if (!speechRecognizer)
        speechRecognizer = own(new PocketsphinxRecognizer(lanes.speech, QString(), owner));
    // The system voice: speech-dispatcher's own client library, or Qt's synthesizer where that
    // library is not installed.
    if (!speechSynthesizer)
        speechSynthesizer = own(new SpeechdSynthesizer([] { return std::make_unique<QtSpeechSynthesizer>(QString()); },
                                                       SpeechdSynthesizer::defaultLibrary(), QStringLiteral("en"),
                                                       &SpeechdSynthesizer::audioOutputExists, owner));
    if (!speechPlayer)
        speechPlayer = own(new QtSpeechPlayer(owner));
    // The neural voice's helper and runtime ship beside the executable; without them no voice is
    // offered. The helper starts only when a downloaded voice is loaded.
    if (!voiceEngine)
        voiceEngine = own(new KokoroVoiceEngine(KokoroVoiceEngine::bundledHelper(), KokoroVoiceEngine::bundledLibrary()));
}
