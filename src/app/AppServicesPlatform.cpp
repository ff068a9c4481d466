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

#include <QCoreApplication>
#include <QGuiApplication>

void AppServices::buildPlatform(QObject *owner)
{
    prefs = Preferences::standard();
    clock = Clock::system();

    if (!secrets)
        secrets = own(new LibsecretStore());
    SecretStore::setShared(secrets);
    if (!events)
        events = own(new VdirEventStore(owner));
    EventStore::setShared(events);
    if (!workspace)
        workspace = own(new LinuxWorkspace(QString(), QStringList(), owner));
    Workspace::setShared(workspace);
    if (!scripts)
        scripts = own(new LinuxScriptRunner());
    ScriptRunner::setShared(scripts);
    if (!shortcuts)
        shortcuts = own(new LinuxShortcutsTool());
    ShortcutsTool::setShared(shortcuts);
    if (!webAuth) {
        auto *linuxWebAuth = own(new LinuxWebAuthSession(QCoreApplication::applicationFilePath()));
        // The Classroom sign-in comes back under the reversed client identifier.
        if (GoogleClassroom::isConfigured())
            linuxWebAuth->setExtraSchemes({GoogleClassroom::callbackScheme()});
        webAuth = linuxWebAuth;
    }
    WebAuthSession::setShared(webAuth);
    if (!notifier) {
        auto *linuxNotifier = own(new LinuxNotifier(clock, owner));
        linuxNotifier->setForegroundCheck([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
        notifier = linuxNotifier;
    }
    Notifier::setShared(notifier);
    if (!input)
        input = own(new LinuxInputState());
    InputState::setShared(input);
    if (!loginItem)
        loginItem = own(new LinuxLoginItem(QCoreApplication::applicationFilePath()));
    LoginItem::setShared(loginItem);
    if (!mediaPlayers)
        mediaPlayers = own(new MprisMediaPlayers(owner));
    MediaPlayers::setShared(mediaPlayers);
    if (!sessionEvents)
        sessionEvents = own(new LogindSessionEvents(owner));
    SessionEvents::setShared(sessionEvents);
    chime = own(new AudioChimePlayer(owner));
}
