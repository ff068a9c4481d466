#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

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
        m_process.setArguments(QStringList{"--port", "0", "--data", m_data.path(), "--publishable-key", publishableKey,
                                           "--jwt-secret", jwtSecret}
                               + extra);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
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

    // The last code mailed to `email` (of `type`, when one is named), read from the backend's
    // outbox; empty when there is none.
    QString lastCode(const QString &email, const QString &type = QString()) const
    {
        QFile outbox(QDir(m_data.path()).filePath(QStringLiteral("outbox.jsonl")));
        if (!outbox.open(QIODevice::ReadOnly))
            return {};
        QString last;
        for (const QByteArray &line : outbox.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o[QStringLiteral("to")].toString() == email && (type.isEmpty() || o[QStringLiteral("type")].toString() == type))
                last = o[QStringLiteral("code")].toString();
        }
        return last;
    }

private:
    QString m_program;
    QTemporaryDir m_data;
    QProcess m_process;
};
