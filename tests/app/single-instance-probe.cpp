// A stand-in copy of the application for the one-copy tests: claims like the application does,
// says "first" or "second" on its standard output, and, as the first copy, prints each message
// handed to it. "--busy <ms>" keeps it from its event loop for that long after the claim.
// "--exec-after <ms>" replaces its image with a fresh one that long after claiming, as the
// application does when it rests; the new image waits "--slow-claim <ms>" before its own claim
// and says "first again <pid>". "--exec-after-busy" replaces its image straight after the busy
// time, before it reads a message that came meanwhile. "--term-during-exec" sends itself SIGTERM
// once the exec is under way. Like the application, it takes SIGTERM as a quit: it says "quit"
// and ends; it keeps one idle thread beside the main one, as the application has many.
#include "QuitSignals.h"
#include "SelfExec.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int option(const QStringList &args, const QString &name)
{
    const int at = args.indexOf(name);
    return at > 0 ? args.value(at + 1).toInt() : 0;
}

void execAfresh(SingleInstance &instance, bool termDuringExec)
{
    instance.prepareForExec();
    // Sent to the whole process once the exec is under way, as a desktop's log-out sends it.
    const QString why = SelfExec::restart({{"SARVEL_PROBE_RESTED", "1"}}, [termDuringExec] {
        if (termDuringExec)
            ::kill(::getpid(), SIGTERM);
    });
    std::printf("exec failed: %s\n", qPrintable(why));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QuitSignals::install();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QByteArray message = args.value(1, QStringLiteral("activate")).toUtf8();
    const int busy = option(args, QStringLiteral("--busy"));
    const bool rested = qEnvironmentVariableIsSet("SARVEL_PROBE_RESTED");
    const int execAfter = rested ? 0 : option(args, QStringLiteral("--exec-after"));
    const bool execAfterBusy = !rested && args.contains(QStringLiteral("--exec-after-busy"));
    const bool termDuringExec = args.contains(QStringLiteral("--term-during-exec"));

    // An idle thread, which would take a signal the main thread holds were it not blocked there.
    QThread idle;
    idle.start();

    QSocketNotifier quit(QuitSignals::readDescriptor(), QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, [&app] {
        if (!QuitSignals::take())
            return;
        std::printf("quit\n");
        std::fflush(stdout);
        app.quit();
    });
    if (rested)
        QThread::msleep(option(args, QStringLiteral("--slow-claim")));

    SingleInstance instance(QStringLiteral("probe"));
    QObject::connect(&instance, &SingleInstance::messageReceived, [](const QByteArray &m) {
        std::printf("got %s\n", m.constData());
        std::fflush(stdout);
    });
    if (!instance.claim(message)) {
        std::printf("second\n");
        idle.quit();
        idle.wait();
        return 0;
    }
    if (rested)
        std::printf("first again %lld %s\n", QCoreApplication::applicationPid(),
                    instance.tookOverOwnClaim() ? "took over" : "claimed");
    else
        std::printf("first\n");
    std::fflush(stdout);
    if (busy > 0)
        QThread::msleep(busy);
    if (execAfterBusy)
        execAfresh(instance, termDuringExec);
    if (execAfter > 0)
        QTimer::singleShot(execAfter, [&instance, termDuringExec] { execAfresh(instance, termDuringExec); });
    const int status = app.exec();
    idle.quit();
    idle.wait();
    return status;
}
