#pragma once

#include <QObject>

// The self-updater. Installing hands over to the installer and quits with the reason that keeps
// a running session for the next launch.
class AppUpdater : public QObject
{
    Q_OBJECT
public:
    explicit AppUpdater(QObject *parent = nullptr);

    static AppUpdater *shared();
    static void setShared(AppUpdater *instance);

    Q_INVOKABLE void install();

    // Starts the automatic checks once per process; later calls do nothing. No update site is
    // checked yet.
    void start();
    bool isStarted() const { return m_started; }

    // Installs a waiting update while nobody is signed in. No update status is tracked yet, so
    // nothing is ever waiting and this does nothing.
    virtual void installIfOnSignInScreen() {}

private:
    bool m_started = false;
};
