#include "AdminUsage.h"

#include "AdminFormat.h"
#include "foundation/PrintfFigure.h"

#include <QLocale>
#include <algorithm>

namespace AdminUsage {

namespace {

Meter meter(const QString &label, double used, double limit, const QString &unit)
{
    Meter m;
    m.label = label;
    m.fraction = std::min(1.0, used / limit);
    m.warning = m.fraction > 0.8;
    if (!unit.isEmpty()) {
        m.amount = printfFixed(used, 1) + QStringLiteral(" of ") + printfFixed(limit, 0) + u' ' + unit;
    } else {
        // The count in plain digits, the limit as the reader's locale groups it.
        m.amount = AdminFormat::wholeNumber(used) + QStringLiteral(" of ") + QLocale().toString(qint64(limit));
    }
    return m;
}

} // namespace

QList<Figure> figures(const AdminData &data, AdminRange range)
{
    const qint64 n = AdminRanges::days(range);
    const QString windowText = AdminRanges::windowText(range);
    return {
        {QStringLiteral("Database"), printfFixed(data.database.sizeMB, 1) + QStringLiteral(" MB"),
         QStringLiteral("of 500 MB free")},
        {QStringLiteral("Monthly active"), QString::number(data.monthlyActive), QStringLiteral("of 50,000 free sign-ins")},
        {QStringLiteral("Sign-ins"), QString::number(data.signIns(n, 0)), windowText},
        {QStringLiteral("App activity"), QString::number(data.refreshes(n, 0)), QStringLiteral("session refreshes, ") + windowText},
    };
}

QList<Meter> meters(const AdminData &data)
{
    return {meter(QStringLiteral("Database"), data.database.sizeMB, kDatabaseLimitMB, QStringLiteral("MB")),
            meter(QStringLiteral("Monthly active people"), double(data.monthlyActive), kMonthlyActiveLimit, QString())};
}

double fillWidth(double fraction, double trackWidth)
{
    return std::max(6.0, fraction * trackWidth);
}

QList<Row> rowsStored(const AdminData &data)
{
    const AdminData::Database &db = data.database;
    return {
        {QStringLiteral("Profiles"), QString::number(db.profiles)},
        {QStringLiteral("Focus sessions synced"), QString::number(db.focusSessions)},
        {QStringLiteral("Feedback"), QString::number(db.feedback)},
        {QStringLiteral("Audit log entries"), QString::number(db.auditEntries)},
        {QStringLiteral("Waitlist emails"), QString::number(db.waitlist)},
    };
}

QString aiNote()
{
    return QStringLiteral("Intelligent Rephrase, milestones and digests run on each student's own Claude, ChatGPT or Gemini key, "
                          "straight from their computer (18+ only). Sarvel pays nothing for AI and never sees the "
                          "requests, so there's no count or cost to show here.");
}

} // namespace AdminUsage
