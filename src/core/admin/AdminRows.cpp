#include "AdminRows.h"

#include "AdminEvents.h"
#include "AdminFormat.h"
#include "AdminPages.h"
#include "foundation/DateText.h"

namespace AdminRows {

AdminTone::Tone kindTone(Kind kind)
{
    using T = AdminTone::Tone;
    switch (kind) {
    case Kind::Signup:
        return T::Teal;
    case Kind::Confirmed:
        return T::Green;
    case Kind::Signin:
        return T::Dim;
    case Kind::Mfa:
        return T::Green;
    case Kind::Feedback:
        return T::Amber;
    case Kind::Change:
        return T::AmberDim;
    }
    return T::Dim;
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
            {QStringLiteral("tone"), int(kindTone(event.kind))},
            {QStringLiteral("email"), emailText(event)},
            {QStringLiteral("detail"), compact ? QString() : AdminFormat::oneLine(detailText(event).value_or(QString()))},
            {QStringLiteral("time"), timeText(event, compact, now)}};
}

QVariantMap alertRow(const AdminData::Alert &alert)
{
    using T = AdminTone::Tone;
    const T tone = alert.level == AdminData::Alert::Level::Critical ? T::Red
        : alert.level == AdminData::Alert::Level::Warning           ? T::Amber
                                                                    : T::Teal;
    return {{QStringLiteral("id"), alert.id},
            {QStringLiteral("tone"), int(tone)},
            {QStringLiteral("title"), alert.title},
            {QStringLiteral("detail"), alert.detail},
            {QStringLiteral("page"), AdminPages::title(alert.page)}};
}

} // namespace AdminRows
