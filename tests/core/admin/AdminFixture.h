#pragma once

#include "admin/AdminData.h"
#include "foundation/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

// A snapshot in a daylight-saving zone on a fixed Wednesday: Berlin moved its clocks on
// Sunday 29 March 2026, so the week before "now" is an hour short.
struct AdminFixture
{
    QTimeZone zone{"Europe/Berlin"};
    ManualClock clock{QDateTime(QDate(2026, 4, 1), QTime(10, 0), QTimeZone("Europe/Berlin"))};

    QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0) const
    {
        return QDateTime(QDate(y, m, d), QTime(h, min, s), zone);
    }
    QDateTime at(qint64 secondsBeforeNow) const { return clock.now().addSecs(-secondsBeforeNow); }
    static QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODate); }

    AdminData data(const QJsonObject &reply) const { return AdminData(reply, {&clock, zone, QStringLiteral("sarvel.test")}); }
    AdminData data(const char *json) const { return data(QJsonDocument::fromJson(QByteArray(json)).object()); }
};
