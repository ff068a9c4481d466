#pragma once

// An update site on loopback that offers a signed update (version 2.1, with three points of notes
// unless the test gives its own), and the shared updater made to find it, so that the views show
// the update banner. The site's address stays in the environment until the test unsets
// SARVEL_UPDATE_SITE_URL.

#include "HttpTestServer.h"

#include "foundation/Preferences.h"
#include "settings/AppUpdater.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sodium.h>

inline void offerSignedUpdate(HttpTestServer &server, Preferences *prefs,
                              const QString &notes = QStringLiteral("- Calmer focus timer.\n- Faster start.\n- Feedback from settings."))
{
    ASSERT_TRUE(server.start());
    ASSERT_GE(sodium_init(), 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const QString sha = QString::fromLatin1(QCryptographicHash::hash("archive", QCryptographicHash::Sha256).toHex());
    const QByteArray message = "sarvel-update|2.1|999999|" + sha.toLatin1();
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(message.constData()), message.size(), sk);
    qputenv("SARVEL_UPDATE_SITE_URL", server.baseUrl().toString().toUtf8());
    prefs->setValue(QStringLiteral("updates.publicKey"),
                    QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toBase64()));
    const QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("2.1")},
                               {QStringLiteral("build"), 999999},
                               {QStringLiteral("notes"), notes},
                               {QStringLiteral("sha256"), sha},
                               {QStringLiteral("signature"),
                                QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64())}};
    server.on("GET", "/version.json", {200, QJsonDocument(manifest).toJson()});
    QSignalSpy spy(AppUpdater::shared(), &AppUpdater::statusChanged);
    AppUpdater::shared()->check(false);
    for (int i = 0; i < 50 && AppUpdater::shared()->statusKind() == AppUpdater::Checking; ++i)
        spy.wait(100);
    ASSERT_EQ(AppUpdater::shared()->statusKind(), AppUpdater::Available);
}
