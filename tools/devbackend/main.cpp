// A loopback stand-in for the account backend: the authentication, table and function calls
// Sarvel makes, over SQLite. Development and test tooling only; it listens on 127.0.0.1 alone and
// prints its port on the first line of standard output. This file starts it; Backend.h names its
// parts and Routes.h what it answers.

#include "Backend.h"
#include "BoundedTcpServer.h"
#include "ChallengeStandIn.h"
#include "Http.h"
#include "Routes.h"
#include "UpdateSite.h"
#include "account/CommonPasswords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QHttpServer>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Every file it writes (the database and SQLite's journals, the outbox) is its user's alone.
    umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sarvel-devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for Sarvel's account backend (loopback only)."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder for the database and outbox.jsonl."),
                                  QStringLiteral("folder"));
    QCommandLineOption keyOption(QStringLiteral("publishable-key"),
                                 QStringLiteral("The key every request must carry as \"apikey\"."), QStringLiteral("key"),
                                 QStringLiteral("sb_publishable_local_devbackend_0000000000"));
    QCommandLineOption ttlOption(QStringLiteral("access-lifetime"), QStringLiteral("Access token lifetime in seconds."),
                                 QStringLiteral("seconds"), QStringLiteral("3600"));
    QCommandLineOption intervalOption(QStringLiteral("code-interval"),
                                      QStringLiteral("Seconds before another code may go to the same address."),
                                      QStringLiteral("seconds"), QStringLiteral("60"));
    QCommandLineOption secretOption(QStringLiteral("jwt-secret"),
                                    QStringLiteral("The token signing secret (tests); random when not given."),
                                    QStringLiteral("text"));
    QCommandLineOption adminOption(QStringLiteral("admin"), QStringLiteral("An administrator's e-mail address (repeatable)."),
                                   QStringLiteral("email"));
    QCommandLineOption challengeLifetimeOption(QStringLiteral("challenge-token-lifetime"),
                                               QStringLiteral("Seconds a human-check token of the stand-in provider lives."),
                                               QStringLiteral("seconds"), QStringLiteral("300"));
    QCommandLineOption breachedOption(
        QStringLiteral("breached-password"),
        QStringLiteral("A password the breached-password range interface lists, besides the common ones (repeatable)."),
        QStringLiteral("password"));
    QCommandLineOption nowOption(QStringLiteral("now"),
                                 QStringLiteral("Date records from this instant on (ISO 8601, tests); the clock runs on from it. "
                                                "Local days follow the TZ environment variable."),
                                 QStringLiteral("instant"));
    QCommandLineOption updateSiteOption(QStringLiteral("update-site"),
                                        QStringLiteral("The update site whose /version.json the admin overview reports (default: "
                                                       "SARVEL_UPDATE_SITE_URL, else the build's update site)."),
                                        QStringLiteral("url"));
    parser.addOptions({portOption, dataOption, keyOption, ttlOption, intervalOption, secretOption, adminOption,
                       challengeLifetimeOption, breachedOption, nowOption, updateSiteOption});
    parser.process(app);

    BackendSettings settings;
    settings.publishableKey = parser.value(keyOption);
    settings.accessSeconds = qMax<qint64>(1, parser.value(ttlOption).toLongLong());
    for (const QString &email : parser.values(adminOption))
        settings.admins.append(email.trimmed().toLower());
    if (parser.isSet(nowOption)) {
        const QDateTime start = QDateTime::fromString(parser.value(nowOption), Qt::ISODateWithMs);
        if (!start.isValid()) {
            fprintf(stderr, "devbackend: --now takes an ISO 8601 instant\n");
            return 1;
        }
        settings.clockStart = start.toUTC();
    }
    settings.updateSite = UpdateSite::choose(
        parser.isSet(updateSiteOption) ? std::optional<QString>(parser.value(updateSiteOption)) : std::nullopt);
    settings.codeInterval = qMax<qint64>(0, parser.value(intervalOption).toLongLong());
    settings.jwtSecret = parser.isSet(secretOption) ? parser.value(secretOption).toUtf8() : randomBytes(32);
    settings.dataDir = parser.isSet(dataOption) ? parser.value(dataOption)
                                                : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                                      .filePath(QStringLiteral("SarvelMeboApp-devbackend"));
    // Password hashing takes its own threads, a few at most, so one sign-in does not hold up the
    // requests of others.
    settings.hashingThreads = qBound(1, QThread::idealThreadCount(), 4);

    Backend backend(settings);
    for (const QString &password : parser.values(breachedOption))
        backend.breached.add(password);
    for (const QString &password : commonPasswords())
        backend.breached.add(password);
    if (!backend.open()) {
        fprintf(stderr, "devbackend: cannot open the database in %s\n", qPrintable(backend.dataDir));
        return 1;
    }

    QHttpServer server;
    addRoutes(server, backend);
    // The human-check provider's stand-in: point the challenge host setting here.
    addChallengeStandIn(server, qMax<qint64>(100, qint64(parser.value(challengeLifetimeOption).toDouble() * 1000)));

    // Bodies are bounded at the socket: the server would read any size before a handler runs.
    // The listener also keeps the connections below the descriptor limit and closes slow ones.
    BoundedTcpServer::raiseDescriptorLimit();
    auto *listener = new BoundedTcpServer(64 * 1024);
    // Room for a burst of connections the server has not taken in yet, as a busy machine may be slow to.
    listener->setListenBacklogSize(512);
    const bool listening = listener->listen(QHostAddress::LocalHost, quint16(parser.value(portOption).toUInt()));
    const quint16 port = listening ? listener->serverPort() : 0;
    if (listening) {
        server.bind(listener);
        listener->followServerReads();
    }
    if (port == 0) {
        fprintf(stderr, "devbackend: cannot listen on 127.0.0.1\n");
        return 1;
    }
    fprintf(stdout, "%u\n", unsigned(port));
    fflush(stdout);
    fprintf(stderr, "devbackend: listening on http://127.0.0.1:%u, data in %s\n", unsigned(port), qPrintable(backend.dataDir));
    fflush(stderr);
    backend.updateSite.probe();
    return app.exec();
}
