#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>

// The password the end-to-end account tests sign up with.
inline const QString kDevBackendPassword = QStringLiteral("Kettle-Orbit-Maple-77");

// The backend's answer to a request a test sent it directly.
struct DevBackendAnswer
{
    int status = 0;
    QByteArray body;
    QByteArray location;
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

// The local backend process for the tests that run end to end: started on a free port with its
// data in a folder of its own, and named to the application through the backend address and
// key it reads from the environment. Stopping it (or its end) takes both away again.
class DevBackend
{
public:
    static inline const QString publishableKey = QStringLiteral("sb_publishable_local_test_000000000000000000");

    // `program` is the backend's executable, as the build names it to the test.
    explicit DevBackend(const QString &program) : m_program(program) {}
    ~DevBackend() { stop(); }

    // Signs its tokens with `jwtSecret`; `extra` goes on its command line. False, with the
    // reason in `why`, when it did not come up.
    bool start(const QString &jwtSecret, const QStringList &extra = {}, QString *why = nullptr)
    {
        auto fail = [why](const QString &reason) {
            if (why)
                *why = reason;
            return false;
        };
        m_process.setProgram(m_program);
        m_process.setArguments(
            QStringList{"--port", "0", "--data", m_data.path(), "--publishable-key", publishableKey, "--jwt-secret", jwtSecret} +
            extra);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
            environment.insert(it.key(), it.value());
        m_process.setProcessEnvironment(environment);
        if (m_descriptorLimit > 0) {
            const rlim_t limit = rlim_t(m_descriptorLimit);
            m_process.setChildProcessModifier([limit] {
                rlimit r{};
                if (getrlimit(RLIMIT_NOFILE, &r) == 0) {
                    r.rlim_cur = std::min(limit, r.rlim_max);
                    r.rlim_max = r.rlim_cur;
                    setrlimit(RLIMIT_NOFILE, &r);
                }
            });
        }
        m_log.clear();
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return fail(m_process.errorString());
        // Its first line is the port it listens on.
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(10000))
                return fail(QStringLiteral("no port: ") + QString::fromUtf8(m_process.readAllStandardError()));
        const int port = m_process.readLine().trimmed().toInt();
        if (port <= 0)
            return fail(QStringLiteral("no port"));
        qputenv("SARVEL_BACKEND_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        qputenv("SARVEL_PUBLISHABLE_KEY", publishableKey.toUtf8());
        return true;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
        qunsetenv("SARVEL_BACKEND_URL");
        qunsetenv("SARVEL_PUBLISHABLE_KEY");
    }

    QString dataPath() const { return m_data.path(); }

    // Runs `statements` on the backend's database beside the backend (a test's seed, or the
    // database an older backend left before this one starts); false, with the statement and its
    // error in `why`, at the first that fails.
    bool execute(const QStringList &statements, QString *why = nullptr) const
    {
        const QString name = QStringLiteral("devbackend-seed");
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(m_data.path()).filePath(QStringLiteral("devbackend.sqlite")));
            ok = db.open();
            if (!ok && why)
                *why = db.lastError().text();
            for (const QString &sql : statements) {
                if (!ok)
                    break;
                QSqlQuery q(db);
                ok = q.exec(sql);
                if (!ok && why)
                    *why = sql + QStringLiteral(": ") + q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    // For the next start: `name` set to `value` in the backend's environment (TZ, for one).
    void setEnvironmentVariable(const QString &name, const QString &value) { m_environment.insert(name, value); }

    // For the next start: the backend may open at most `count` descriptors, as its hard limit
    // (it raises its soft limit to that), whatever this process may.
    void setDescriptorLimit(int count) { m_descriptorLimit = count; }

    // Runs the event loop until the backend's log holds `text`; false when it has not within `ms`.
    bool waitForLog(const QByteArray &text, int ms = 10000)
    {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto connection = QObject::connect(&m_process, &QProcess::readyReadStandardError, &loop, [&] {
            m_log += m_process.readAllStandardError();
            if (m_log.contains(text))
                loop.quit();
        });
        m_log += m_process.readAllStandardError();
        if (!m_log.contains(text)) {
            limit.start(ms);
            loop.exec();
        }
        QObject::disconnect(connection);
        return m_log.contains(text);
    }

    // The codes mailed to `email` (of `type`, when one is named), oldest first, read from the
    // backend's outbox.
    QStringList codes(const QString &email, const QString &type = QString()) const
    {
        QFile outbox(QDir(m_data.path()).filePath(QStringLiteral("outbox.jsonl")));
        if (!outbox.open(QIODevice::ReadOnly))
            return {};
        QStringList found;
        for (const QByteArray &line : outbox.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o[QStringLiteral("to")].toString() == email && (type.isEmpty() || o[QStringLiteral("type")].toString() == type))
                found.append(o[QStringLiteral("code")].toString());
        }
        return found;
    }

    // The last code mailed to `email` (of `type`, when one is named); empty when there is none.
    QString lastCode(const QString &email, const QString &type = QString()) const
    {
        const QStringList found = codes(email, type);
        return found.isEmpty() ? QString() : found.last();
    }

    // Runs the event loop until `count` codes (of `type`) were mailed to `email`; false when they
    // have not within `ms`. The backend logs each mail once it is in the outbox.
    bool waitForCodes(const QString &email, const QString &type, int count, int ms)
    {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto connection = QObject::connect(&m_process, &QProcess::readyReadStandardError, &loop, [&] {
            m_log += m_process.readAllStandardError();
            if (codes(email, type).size() >= count)
                loop.quit();
        });
        if (codes(email, type).size() < count) {
            limit.start(ms);
            loop.exec();
        }
        QObject::disconnect(connection);
        return codes(email, type).size() >= count;
    }

    // What the student does on the local Google page: opens it, types `email`, submits the form,
    // then types the code the page mailed to that address and submits again. Returns where the
    // page sends the browser (empty when it refuses); `status` gets the last answer's status.
    QUrl completeGoogle(const QUrl &authorize, const QString &email, int *status = nullptr) const
    {
        QNetworkAccessManager net;
        auto finish = [](QNetworkReply *reply) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            reply->deleteLater();
            return reply;
        };
        auto field = [](const QString &page, const QString &name) {
            return QRegularExpression(QStringLiteral("name=\"%1\" value=\"([^\"]*)\"").arg(name)).match(page).captured(1);
        };
        // A browser names the page's origin on a form's POST.
        const QByteArray origin = (authorize.scheme() + QStringLiteral("://") + authorize.authority()).toLatin1();
        auto submit = [&](const QString &page, const QList<std::pair<QString, QString>> &typed) {
            const QString action = QRegularExpression(QStringLiteral("<form[^>]*action=\"([^\"]*)\"")).match(page).captured(1);
            QByteArray form;
            QList<std::pair<QString, QString>> fields{{QStringLiteral("code_challenge"),
                                                       field(page, QStringLiteral("code_challenge"))},
                                                      {QStringLiteral("form_token"), field(page, QStringLiteral("form_token"))}};
            for (const auto &[name, value] : fields + typed)
                form += (form.isEmpty() ? "" : "&") + name.toLatin1() + '=' + QUrl::toPercentEncoding(value);
            QNetworkRequest request(authorize.resolved(QUrl(action)));
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            request.setRawHeader("Origin", origin);
            QNetworkReply *reply = finish(net.post(request, form));
            if (status)
                *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            return reply;
        };
        const QString first = QString::fromUtf8(finish(net.get(QNetworkRequest(authorize)))->readAll());
        QNetworkReply *asked = submit(first, {{QStringLiteral("email"), email}});
        if (asked->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return QUrl::fromEncoded(asked->rawHeader("Location"));
        const QString second = QString::fromUtf8(asked->readAll());
        QNetworkReply *done = submit(second, {{QStringLiteral("code"), lastCode(email, QStringLiteral("google"))}});
        return QUrl::fromEncoded(done->rawHeader("Location"));
    }

private:
    QString m_program;
    QTemporaryDir m_data;
    QProcess m_process;
    QHash<QString, QString> m_environment;
    int m_descriptorLimit = 0;
    QByteArray m_log;
};

// The code an authenticator app shows now for `secret` (RFC 6238: SHA-1, 30 s, 6 digits).
inline QString totpNow(const QString &secret)
{
    QByteArray key;
    int buffer = 0, bits = 0;
    for (QChar ch : secret) {
        buffer = (buffer << 5) | (ch.isUpper() ? ch.unicode() - 'A' : ch.unicode() - '2' + 26);
        bits += 5;
        if (bits >= 8) {
            key.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    QByteArray counter(8, '\0');
    qToBigEndian<quint64>(quint64(QDateTime::currentSecsSinceEpoch() / 30), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    const int o = mac.at(19) & 0x0f;
    const quint32 bin = (quint32(uchar(mac[o]) & 0x7f) << 24) | (quint32(uchar(mac[o + 1])) << 16) |
        (quint32(uchar(mac[o + 2])) << 8) | quint32(uchar(mac[o + 3]));
    return QStringLiteral("%1").arg(bin % 1000000, 6, 10, QLatin1Char('0'));
}
