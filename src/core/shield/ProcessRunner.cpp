#include "ProcessRunner.h"
#include "platform/ChildProcess.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace ProcessRunner {

namespace {
struct Run
{
    QByteArray collected;
    bool finished = false;
    bool timedOut = false;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void(const ProcessOutcome &)> done;

    void deliver(const ProcessOutcome &outcome)
    {
        if (finished)
            return;
        finished = true;
        // A caller that has gone hears nothing.
        if (done && (!hasContext || context))
            done(outcome);
        done = nullptr;
    }
};
} // namespace

void run(const QString &program, const QStringList &arguments, int timeoutMs, QObject *context,
         std::function<void(const ProcessOutcome &)> done, int graceMs)
{
    // The process object belongs to no one: it deletes itself once the child has been reaped, so
    // no destructor ever waits for a child on this thread, whoever goes first.
    auto *process = new QProcess;
    auto state = std::make_shared<Run>();
    state->done = std::move(done);
    state->context = context;
    state->hasContext = context != nullptr;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its time-out ends the program with SIGTERM first, whichever thread started it.
    ChildProcess::startsWithNoSignalBlocked(*process);

    QObject::connect(process, &QProcess::readyRead, process, [process, state] { state->collected += process->readAll(); });

    auto finish = [process, state](int status) {
        if (state->finished)
            return;
        state->collected += process->readAll();
        ProcessOutcome outcome;
        outcome.launched = true;
        outcome.status = status;
        outcome.output = QString::fromUtf8(state->collected).trimmed();
        outcome.timedOut = state->timedOut;
        state->deliver(outcome);
    };

    // For a process ended by a signal the status is the signal's number, never 0.
    QObject::connect(process, &QProcess::finished, process, [process, finish](int exitCode, QProcess::ExitStatus) {
        finish(exitCode);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, state](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || state->finished)
            return;
        ProcessOutcome outcome;
        outcome.launched = false;
        outcome.launchError = process->errorString();
        state->deliver(outcome);
        process->deleteLater();
    });
    if (context) {
        // The caller went away: end the child; the object goes when the child has been reaped.
        QObject::connect(context, &QObject::destroyed, process, [process, state] {
            state->finished = true;
            state->done = nullptr;
            if (process->state() == QProcess::NotRunning)
                process->deleteLater();
            else
                process->kill();
        });
    }

    process->start();
    if (state->finished)
        return;

    QTimer::singleShot(timeoutMs, process, [process, state, graceMs, finish] {
        if (state->finished)
            return;
        state->timedOut = true;
        process->terminate();
        QTimer::singleShot(graceMs, process, [process, state, finish] {
            if (state->finished)
                return;
            process->kill();
            // A child that cannot be reaped (or a pipe held open) must not hold the caller for
            // ever; the object stays until the child is gone.
            QTimer::singleShot(1000, process, [state, finish] {
                if (!state->finished)
                    finish(-1);
            });
        });
    });
}

} // namespace ProcessRunner
