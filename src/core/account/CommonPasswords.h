#pragma once

#include <QSet>
#include <QString>

// The passwords too common to accept. The local backend's breached-password range interface
// lists the same ones, so the check answers on a computer with no outside service.
inline const QSet<QString> &commonPasswords()
{
    static const QSet<QString> list = {
        QStringLiteral("12345678"),   QStringLiteral("87654321"),  QStringLiteral("11111111"),   QStringLiteral("123456789"),
        QStringLiteral("1234567890"), QStringLiteral("password"),  QStringLiteral("iloveyou"),   QStringLiteral("sunshine"),
        QStringLiteral("princess"),   QStringLiteral("football"),  QStringLiteral("baseball"),   QStringLiteral("superman"),
        QStringLiteral("starwars"),   QStringLiteral("whatever"),  QStringLiteral("computer"),   QStringLiteral("qwertyuiop"),
        QStringLiteral("abc12345"),   QStringLiteral("passw0rd"),  QStringLiteral("trustno1"),   QStringLiteral("letmein1"),
        QStringLiteral("welcome1"),   QStringLiteral("monkey12"),  QStringLiteral("dragon12"),   QStringLiteral("qwerty12"),
        QStringLiteral("master12"),   QStringLiteral("p4ssword"),  QStringLiteral("1q2w3e4r"),   QStringLiteral("password1"),
        QStringLiteral("qwerty123"),  QStringLiteral("sunshine1"), QStringLiteral("password12"), QStringLiteral("password123"),
    };
    return list;
}
