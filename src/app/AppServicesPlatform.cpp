#include "AppServices.h"

#include "AudioChimePlayer.h"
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
#include "VdirEventStore.h"
#include "coursework/GoogleClassroom.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "session/LaunchOrigin.h"
#include "shield/DistractionRules.h"

#include <QCoreApplication>
#include <QGuiApplication>

void AppServices::buildPlatform(QObject *owner)
{
    prefs = Preferences::standard();
    clock = Clock::system();

    static LibsecretStore libsecret;
    secrets = &libsecret;
    SecretStore::setShared(secrets);
    events = new VdirEventStore(prefs, &Worker::background(), qApp);
    EventStore::setShared(events);
    workspace = new LinuxWorkspace({DistractionRules::neverBlockableBundleIDs() + QStringList{DistractionRules::ownBundleID()}, &DistractionRules::categoryFromDesktopCategories}, QString(), QStringList(), qApp);
    Workspace::setShared(workspace);
    static LinuxScriptRunner linuxScripts;
    scripts = &linuxScripts;
    ScriptRunner::setShared(scripts);
    static LinuxShortcutsTool linuxShortcuts;
    shortcuts = &linuxShortcuts;
    ShortcutsTool::setShared(shortcuts);
    static LinuxWebAuthSession linuxWebAuth(QCoreApplication::applicationFilePath());
    // The Classroom sign-in comes back under the reversed client identifier.
    if (GoogleClassroom::isConfigured())
        linuxWebAuth.setExtraSchemes({GoogleClassroom::callbackScheme()});
    webAuth = &linuxWebAuth;
    WebAuthSession::setShared(webAuth);
    auto *linuxNotifier = new LinuxNotifier([c = clock] { return c->now(); }, owner);
    linuxNotifier->setForegroundCheck([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
    notifier = linuxNotifier;
    Notifier::setShared(notifier);
    static LinuxInputState linuxInput;
    input = &linuxInput;
    InputState::setShared(input);
    static LinuxLoginItem linuxLoginItem(QCoreApplication::applicationFilePath(), LaunchOrigin::loginItemVariable());
    loginItem = &linuxLoginItem;
    LoginItem::setShared(loginItem);
    mediaPlayers = new MprisMediaPlayers(qApp);
    MediaPlayers::setShared(mediaPlayers);
    sessionEvents = new LogindSessionEvents(owner);
    SessionEvents::setShared(sessionEvents);
    chime = new AudioChimePlayer(owner);
    ChimePlayer::setShared(chime);
}
