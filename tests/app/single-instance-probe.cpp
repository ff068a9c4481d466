// A stand-in copy of the application for the one-copy tests: claims like the application does,
// says "first" or "second" on its standard output, and, as the first copy, prints each message
// handed to it. "--busy <ms>" keeps it from its event loop for that long after the claim.
// "--exec-after <ms>" replaces its image with a fresh one that long after claiming, as the
// application does when it rests; the new image waits "--slow-claim <ms>" before its own claim
// and says "first again <pid>".
#include "SelfExec.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {
int option(const QStringList &args, const QString &name)
{
    const int at = args.indexOf(name);
    return at > 0 ? args.value(at + 1).toInt() : 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QByteArray message = args.value(1, QStringLiteral("activate")).toUtf8();
    const int busy = option(args, QStringLiteral("--busy"));
    const bool rested = qEnvironmentVariableIsSet("SARVEL_PROBE_RESTED");
    const int execAfter = rested ? 0 : option(args, QStringLiteral("--exec-after"));
    if (rested)
        QThread::msleep(option(args, QStringLiteral("--slow-claim")));

    SingleInstance instance(QStringLiteral("probe"));
    QObject::connect(&instance, &SingleInstance::messageReceived, [](const QByteArray &m) {
        std::printf("got %s\n", m.constData());
        std::fflush(stdout);
    });
    if (!instance.claim(message)) {
        std::printf("second\n");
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
    if (execAfter > 0) {
        QTimer::singleShot(execAfter, [&instance] {
            instance.prepareForExec();
            const QString why = SelfExec::restart({{"SARVEL_PROBE_RESTED", "1"}});
            std::printf("exec failed: %s\n", qPrintable(why));
            std::fflush(stdout);
        });
    }
    return app.exec();
}
