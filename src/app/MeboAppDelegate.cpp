#include "MeboAppDelegate.h"

#include "AppServices.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonFile.h"
#include "foundation/Preferences.h"
#include "platform/Worker.h"
#include "platform/SessionEvents.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/QuitController.h"
#include "settings/BrowserBridgeFiles.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

MeboAppDelegate::MeboAppDelegate(const AppServices &services, QObject *parent) : QObject(parent), m_services(services)
{}

void MeboAppDelegate::applicationDidFinishLaunching(bool launchedAsLoginItem)
{
    QPointer<QuitController> quit(m_services.quit);
    const bool watching = m_services.sessionEvents->watchPowerOff([quit] {
        if (quit)
            quit->powerOffRequested();
    });
    if (!watching)
        qCWarning(lcApp, "MeboAppDelegate: power-off cannot be watched here (no system bus or logind)");

    // Saves killed half-way leave temporary files; clear them off the GUI thread. An older build
    // left the folders readable by every account: they are this account's alone from now on.
    Worker::background().post([data = DataFolder::path(), config = QFileInfo(m_services.prefs->path()).absolutePath()] {
        DataFolder::makePrivate({config});
        JsonFile::removeStaleTemporaries(data);
        JsonFile::removeStaleTemporaries(config);
    });
    // Browsers set up before point at this copy's helper and extension again.
    Worker::background().post([] { BrowserBridgeFiles::repoint(BrowserBridgeFiles::Paths::standard()); });

    m_services.screenUsage->start();
    m_services.nowPlaying->start();

    // A start at login keeps the window hidden until the user opens it from the tray.
    if (!launchedAsLoginItem) {
        QTimer::singleShot(0, this, [this] {
            if (showWindow)
                showWindow();
        });
    }
}
