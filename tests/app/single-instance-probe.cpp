// A stand-in copy of the application for the one-copy tests: claims like the application does,
// says "first" or "second" on its standard output, and, as the first copy, prints each message
// handed to it. "--busy <ms>" keeps it from its event loop for that long after the claim.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QByteArray message = args.value(1, QStringLiteral("activate")).toUtf8();
    const int busy = args.indexOf(QStringLiteral("--busy")) > 0
                         ? args.value(args.indexOf(QStringLiteral("--busy")) + 1).toInt()
                         : 0;
    SingleInstance instance(QStringLiteral("probe"));
    QObject::connect(&instance, &SingleInstance::messageReceived, [](const QByteArray &m) {
        std::printf("got %s\n", m.constData());
        std::fflush(stdout);
    });
    if (!instance.claim(message)) {
        std::printf("second\n");
        return 0;
    }
    std::printf("first\n");
    std::fflush(stdout);
    if (busy > 0)
        QThread::msleep(busy);
    return app.exec();
}
