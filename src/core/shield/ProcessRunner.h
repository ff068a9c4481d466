#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// What one child process run gave back.
struct ProcessOutcome
{
    bool launched = false;
    QString launchError; // the system's description when it could not be started
    int status = 0; // exit status; a process ended by a signal reports a non-zero status
    QString output; // standard output and standard error together, trimmed
    bool timedOut = false;
};

// Runs a command-line tool without blocking the main thread and hands its outcome back on it,
// exactly once. At the time-out the process is asked to terminate; one that ignores the request
// is killed after a short grace, and the outcome is still reported as timed out.
namespace ProcessRunner {

constexpr int defaultGraceMs = 2000;

// `context` guards the callback: when it is destroyed first the process is killed and nothing is
// delivered.
void run(const QString &program, const QStringList &arguments, int timeoutMs, QObject *context,
         std::function<void(const ProcessOutcome &)> done, int graceMs = defaultGraceMs);

} // namespace ProcessRunner
