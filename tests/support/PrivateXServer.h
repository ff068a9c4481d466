#pragma once

// An X server of the test's own (Xvfb, 320 x 200), with DISPLAY pointed at it while it runs and
// put back afterwards. Tests that end the server on purpose use `process` directly.

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

class PrivateXServer
{
public:
    ~PrivateXServer() { stop(); }

    static bool isInstalled() { return QFileInfo(QStringLiteral("/usr/bin/Xvfb")).isExecutable(); }

    ::testing::AssertionResult start()
    {
        process.start(QStringLiteral("/usr/bin/Xvfb"), {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "320x200x24"});
        if (!process.waitForReadyRead(10000))
            return ::testing::AssertionFailure() << "the private X server did not start";
        const QByteArray number = process.readLine().trimmed();
        m_savedDisplay = qgetenv("DISPLAY");
        m_displaySet = true;
        qputenv("DISPLAY", ":" + number);
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
        return ::testing::AssertionSuccess();
    }

    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
        if (!m_displaySet)
            return;
        m_displaySet = false;
        if (m_savedDisplay.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", m_savedDisplay);
    }

    QProcess process;

private:
    QByteArray m_savedDisplay;
    bool m_displaySet = false;
};
