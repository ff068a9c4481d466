#pragma once

#include "HttpTestServer.h"
#include "TestEnvironment.h"

#include "foundation/Clock.h"
#include "foundation/WebScheduler.h"
#include "platform/Worker.h"
#include "session/AppQuit.h"
#include "settings/AppUpdater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

// An Ed25519 key pair made for one test; the makers' private key never exists here.
struct TestSigningKey
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];

    TestSigningKey()
    {
        if (sodium_init() < 0)
            abort();
        crypto_sign_keypair(pk, sk);
    }
    QString publicKey() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toBase64());
    }
    QString sign(const QByteArray &message) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(message.constData()), quint64(message.size()),
                             sk);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64());
    }
    QString sign(const QString &version, qint64 build, const QString &sha256) const
    {
        return sign(QStringLiteral("sarvel-update|%1|%2|%3").arg(version).arg(build).arg(sha256.toLower()).toUtf8());
    }
    // The signature of the message that carries the archive's size as well.
    QString signSized(const QString &version, qint64 build, const QString &sha256, qint64 size) const
    {
        return sign(
            QStringLiteral("sarvel-update-sized|%1|%2|%3|%4").arg(version).arg(build).arg(sha256.toLower()).arg(size).toUtf8());
    }
};

// A status as a failure shows it: kind and texts, not bytes.
inline void PrintTo(const AppUpdater::Status &status, std::ostream *os)
{
    *os << QMetaEnum::fromType<AppUpdater::StatusKind>().valueToKey(status.kind);
    for (const QString &text : {status.version, status.notes, status.text}) {
        if (!text.isEmpty())
            *os << " \"" << text.toStdString() << '"';
    }
}

inline QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// An updater on a loopback update site with a signing key made for the test, an install root
// in the test's folder and a running copy inside it, and time that moves only when told.
class UpdaterTest : public SarvelTest
{
protected:
    static constexpr const char *kAbsent = "(absent)";

    void SetUp() override
    {
        SarvelTest::SetUp();
        ASSERT_TRUE(server.start());
        qputenv("SARVEL_UPDATE_SITE_URL", server.baseUrl().toString().toUtf8());
        prefs()->setValue(QStringLiteral("updates.publicKey"), key.publicKey());
        QDir(root()).mkpath(QStringLiteral("opt/Sarvel"));
        QDir(root()).mkpath(QStringLiteral("tmp"));
        installRoot = QDir(root()).filePath(QStringLiteral("opt"));
        prefs()->setValue(QStringLiteral("updates.installRoot"), installRoot);
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QDir(root()).filePath(QStringLiteral("tmp")).toUtf8());

        freshUpdater();
        AppQuit::resetForTesting();
        AppQuit::setTerminateHandler([this] { ++quits; });
    }

    void TearDown() override
    {
        AppUpdater::setBuiltInPublicKeyForTesting(std::nullopt);
        updater.reset();
        AppQuit::resetForTesting();
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        qunsetenv("SARVEL_UPDATE_SITE_URL");
        SarvelTest::TearDown();
    }

    // A new updater in place of the one before (which an install may have left installing).
    void freshUpdater()
    {
        updater = std::make_unique<AppUpdater>(&clock, &scheduler, prefs(), files);
        updater->setCurrentBuildForTesting(40);
        updater->setBundleFolder(QDir(installRoot).filePath(QStringLiteral("Sarvel")));
        updater->setSiteOpener([this](const QUrl &url) { opened.append(url); });
        updater->setSpawner([this](const QString &program, const QStringList &args) {
            spawned.append(QStringList{program} + args);
            return spawnError;
        });
        updater->setProcessId(4242);
        updater->setSignInScreenProbe([this] { return onSignInScreen; });
    }

    QString tempFolder() const { return QDir(root()).filePath(QStringLiteral("tmp")); }
    QStringList workFolders() const { return QDir(tempFolder()).entryList({QStringLiteral("SarvelUpdate-*")}, QDir::Dirs); }

    // Serves a manifest; `fields` override the signed defaults, and kAbsent removes one. A held
    // manifest waits for server.release().
    void serveManifest(const QString &version, qint64 build, const QString &sha256, const QJsonObject &fields = {},
                       bool held = false)
    {
        QJsonObject o{{QStringLiteral("version"), version},
                      {QStringLiteral("build"), build},
                      {QStringLiteral("notes"), QStringLiteral("Faster start.")},
                      {QStringLiteral("sha256"), sha256},
                      {QStringLiteral("signature"), key.sign(version, build, sha256)}};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.value() == QJsonValue(kAbsent))
                o.remove(it.key());
            else
                o.insert(it.key(), it.value());
        }
        server.on("GET", "/version.json", {200, QJsonDocument(o).toJson(), {{"Content-Type", "application/json"}}, 0, false, held});
    }

    // Runs one check to its end.
    void checkAndWait(bool userInitiated)
    {
        QSignalSpy spy(updater.get(), &AppUpdater::statusChanged);
        updater->check(userInitiated);
        for (int i = 0; i < 200 && updater->statusKind() == AppUpdater::Checking; ++i)
            spy.wait(50);
        ASSERT_NE(updater->statusKind(), AppUpdater::Checking);
    }

    // Waits until the status leaves `kind` (the download and hand-over are asynchronous).
    void waitWhile(std::function<bool()> condition)
    {
        QSignalSpy spy(updater.get(), &AppUpdater::statusChanged);
        for (int i = 0; i < 200 && condition(); ++i)
            spy.wait(50);
    }

    HttpTestServer server;
    TestSigningKey key;
    ManualClock clock;
    ManualWebScheduler scheduler;
    ThreadWorker files; // where a download is written and a failed one's folder removed
    std::unique_ptr<AppUpdater> updater;
    QString installRoot;
    QList<QUrl> opened;
    QList<QStringList> spawned;
    int spawnError = 0;
    int quits = 0;
    bool onSignInScreen = false;

private:
    QByteArray m_oldTmp;
};
