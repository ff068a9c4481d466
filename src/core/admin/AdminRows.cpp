#include "AdminRows.h"

#include "AdminEvents.h"
#include "AdminFormat.h"
#include "AdminPages.h"
#include "foundation/DateText.h"

namespace AdminRows {

QString kindTone(Kind kind)
{
    switch (kind) {
    case Kind::Signup:
        return QStringLiteral("teal");
    case Kind::Confirmed:
        return QStringLiteral("green");
    case Kind::Signin:
        return QStringLiteral("dim");
    case Kind::Mfa:
        return QStringLiteral("green");
    case Kind::Feedback:
        return QStringLiteral("amber");
    case Kind::Change:
        return QStringLiteral("amberDim");
    }
    return QStringLiteral("dim");
}

std::optional<QString> detailText(const AdminData::Event &event)
{
    if (!event.detail || event.detail->isEmpty())
        return std::nullopt;
    switch (event.kind) {
    case Kind::Signin:
        return QStringLiteral("build ") + *event.detail;
    case Kind::Feedback:
        return *event.detail + QStringLiteral(" \u2605");
    default:
        return *event.detail;
    }
}

QString emailText(const AdminData::Event &event)
{
    return event.email ? AdminFormat::oneLine(*event.email) : QStringLiteral("deleted account");
}

QString timeText(const AdminData::Event &event, bool compact, const QDateTime &now)
{
    if (compact)
        return DateText::relative(event.date, now);
    return DateText::skeleton(event.date, QStringLiteral("yMMMdjmm"));
}

QVariantMap eventRow(const AdminData::Event &event, bool compact, const QDateTime &now)
{
    return {{QStringLiteral("id"), event.id},
            {QStringLiteral("kindLabel"), AdminEvents::kindLabel(event.kind)},
            {QStringLiteral("tone"), kindTone(event.kind)},
            {QStringLiteral("email"), emailText(event)},
            {QStringLiteral("detail"), compact ? QString() : AdminFormat::oneLine(detailText(event).value_or(QString()))},
            {QStringLiteral("time"), timeText(event, compact, now)}};
}

QVariantMap alertRow(const AdminData::Alert &alert)
{
    const QString level = alert.level == AdminData::Alert::Level::Critical ? QStringLiteral("critical")
        : alert.level == AdminData::Alert::Level::Warning                  ? QStringLiteral("warning")
                                                                           : QStringLiteral("info");
    return {{QStringLiteral("id"), alert.id},
            {QStringLiteral("level"), level},
            {QStringLiteral("title"), alert.title},
            {QStringLiteral("detail"), alert.detail},
            {QStringLiteral("page"), AdminPages::title(alert.page)}};
}

} // namespace AdminRows
