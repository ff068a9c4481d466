#include "MeboAppDelegate.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonFile.h"
#include "foundation/Preferences.h"
#include "foundation/Worker.h"
#include "platform/SessionEvents.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/QuitController.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

MeboAppDelegate::MeboAppDelegate(QuitController *quit, QObject *parent)
    : QObject(parent), m_quit(quit)
{
}

void MeboAppDelegate::applicationDidFinishLaunching(bool launchedAsLoginItem)
{
    QPointer<QuitController> quit(m_quit);
    const bool watching = SessionEvents::shared()->watchPowerOff([quit] {
        if (quit)
            quit->powerOffRequested();
    });
    if (!watching)
        qWarning("MeboAppDelegate: power-off cannot be watched here (no system bus or logind)");

    // Saves killed half-way leave temporary files; clear them off the GUI thread.
    Worker::background().post([data = DataFolder::path(), config = QFileInfo(Preferences::standard()->path()).absolutePath()] {
        JsonFile::removeStaleTemporaries(data);
        JsonFile::removeStaleTemporaries(config);
    });

    ScreenUsageTracker::shared()->start();
    NowPlayingService::shared()->start();

    // A start at login keeps the window hidden until the user opens it from the tray.
    if (!launchedAsLoginItem) {
        QTimer::singleShot(0, this, [this] {
            if (showWindow)
                showWindow();
        });
    }
}
