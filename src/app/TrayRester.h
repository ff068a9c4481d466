#pragma once

#include <QObject>
#include <functional>

class AppServices;
class QmlEngineHost;
class SingleInstance;
class TrayRest;
class WebScheduler;

// Once the windows have been closed for a while and nothing is under way, the copy in the tray
// saves what it holds and starts afresh as a start at login: the same process, without the
// views, the web engine and the graphics driver that the windows loaded and that stay loaded
// for the life of an image.
class TrayRester : public QObject
{
    Q_OBJECT
public:
    // The variable that tells the fresh image it follows a rest.
    static QByteArray restedVariable() { return "SARVEL_RESTED"; }
    // Reads the mark and removes it, so programs this process starts do not inherit it.
    static bool takeRestedStart();

    // `scheduler` times the quiet before a rest (the application's web scheduler).
    TrayRester(const AppServices &services, QmlEngineHost *views, SingleInstance *instance, WebScheduler *scheduler,
               QObject *parent = nullptr);
    ~TrayRester() override;

    TrayRest *policy() const { return m_rest; }

    // Where resting is possible at all: an X11 session, and the executable on disk still the one
    // this image runs (an update may have been staged since).
    static bool canRestHere();

    // The private file that carries what only memory held across the rest.
    static QString carryPath();

    // What a rest writes before it starts afresh, as a quit does; false while a change still
    // cannot be written, and the rest waits (as it does for anything under way).
    bool saveForRest();

private:
    void rest();

    const AppServices &m_services;
    QmlEngineHost *m_views;
    SingleInstance *m_instance;
    TrayRest *m_rest;
};
