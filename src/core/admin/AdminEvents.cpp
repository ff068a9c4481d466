#include "AdminEvents.h"

namespace AdminEvents {

namespace {

QDateTime cutoff(const AdminData &data, AdminRange range)
{
    return data.now().addSecs(-qint64(AdminRanges::days(range)) * 86400);
}

// Spaces and tabs only: what a person types around an address.
QString trimmed(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.sliced(from, to - from);
}

} // namespace

QString kindLabel(Kind kind)
{
    switch (kind) {
    case Kind::Signup:
        return QStringLiteral("Sign-up");
    case Kind::Confirmed:
        return QStringLiteral("Email confirmed");
    case Kind::Signin:
        return QStringLiteral("Sign-in");
    case Kind::Mfa:
        return QStringLiteral("Two-factor on");
    case Kind::Feedback:
        return QStringLiteral("Feedback");
    case Kind::Change:
        return QStringLiteral("Data change");
    }
    return {};
}

QString filterLabel(const std::optional<Kind> &kind)
{
    return kind ? kindLabel(*kind) : QStringLiteral("All events");
}

QList<AdminData::Event> rows(const AdminData &data, AdminRange range, const std::optional<Kind> &kind, const QString &search)
{
    const QDateTime from = cutoff(data, range);
    const QString query = trimmed(search).toLower();
    QList<AdminData::Event> out;
    for (const AdminData::Event &e : data.events) {
        if (!(e.date > from) || (kind && e.kind != *kind))
            continue;
        if (!query.isEmpty() && !e.email.value_or(QString()).toLower().contains(query))
            continue;
        out.append(e);
    }
    return out;
}

qint64 count(const AdminData &data, AdminRange range, Kind kind)
{
    const QDateTime from = cutoff(data, range);
    return std::count_if(data.events.cbegin(), data.events.cend(),
                         [&](const AdminData::Event &e) { return e.kind == kind && e.date > from; });
}

QString countLine(qint64 rows, AdminRange range)
{
    return QString::number(rows) + QStringLiteral(" in the ") + AdminRanges::windowText(range);
}

} // namespace AdminEvents
