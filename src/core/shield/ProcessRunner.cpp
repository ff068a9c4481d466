#include "ProcessRunner.h"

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
    std::function<void(const ProcessOutcome &)> done;

    void deliver(const ProcessOutcome &outcome)
    {
        if (finished)
            return;
        finished = true;
        if (done)
            done(outcome);
    }
};
} // namespace

void run(const QString &program, const QStringList &arguments, int timeoutMs, QObject *context,
         std::function<void(const ProcessOutcome &)> done, int graceMs)
{
    auto *process = new QProcess(context);
    auto state = std::make_shared<Run>();
    state->done = std::move(done);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    QObject::connect(process, &QProcess::readyRead, process, [process, state] {
        state->collected += process->readAll();
    });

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
        process->deleteLater();
    };

    // For a process ended by a signal the status is the signal's number, never 0.
    QObject::connect(process, &QProcess::finished, process, [finish](int exitCode, QProcess::ExitStatus) {
        finish(exitCode);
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
            // Never wait for ever on a process that cannot be reaped or a pipe held open.
            QTimer::singleShot(1000, process, [state, finish] {
                if (!state->finished)
                    finish(-1);
            });
        });
    });
}

} // namespace ProcessRunner
