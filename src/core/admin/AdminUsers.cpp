#include "AdminUsers.h"

#include <QSet>
#include <algorithm>

namespace AdminUsers {

namespace {

bool horizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Horizontal white space off both ends (line breaks stay), then the full lower-case mapping.
QString query(const QString &search)
{
    qsizetype from = 0, to = search.size();
    while (from < to && horizontalSpace(search[from]))
        ++from;
    while (to > from && horizontalSpace(search[to - 1]))
        --to;
    return search.sliced(from, to - from).toLower();
}

// By Unicode scalar values after canonical composition: neither locale-aware nor case-blind.
bool emailBefore(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C).toUcs4() < b.normalized(QString::NormalizationForm_C).toUcs4();
}

// An absent date sorts as the distant past.
bool newerFirst(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!b)
        return a.has_value();
    return a && *a > *b;
}

qint64 activeDays(const AdminData::User &u)
{
    return u.usage ? u.usage->activeDays : 0;
}

} // namespace

QList<Filter> filters()
{
    return {Filter::All, Filter::Active, Filter::Never, Filter::Unconfirmed, Filter::Outdated, Filter::Google, Filter::Email};
}

QString title(Filter filter)
{
    switch (filter) {
    case Filter::All:
        return QStringLiteral("All");
    case Filter::Active:
        return QStringLiteral("Active this week");
    case Filter::Never:
        return QStringLiteral("Never signed in");
    case Filter::Unconfirmed:
        return QStringLiteral("Unconfirmed");
    case Filter::Outdated:
        return QStringLiteral("Not updated");
    case Filter::Google:
        return QStringLiteral("Google");
    case Filter::Email:
        return QStringLiteral("Email");
    }
    return {};
}

QList<Sort> sorts()
{
    return {Sort::LastSeen, Sort::Joined, Sort::ActiveDays, Sort::Email};
}

QString title(Sort sort)
{
    switch (sort) {
    case Sort::LastSeen:
        return QStringLiteral("Last seen");
    case Sort::Joined:
        return QStringLiteral("Joined");
    case Sort::ActiveDays:
        return QStringLiteral("Days used");
    case Sort::Email:
        return QStringLiteral("Email");
    }
    return {};
}

QList<AdminData::User> rows(const AdminData &data, const QString &search, Filter filter, Sort sort)
{
    const QDateTime weekAgo = data.now().addSecs(-604800);
    const QString q = query(search);
    QSet<QString> outdated;
    for (const AdminData::User &u : data.usersOnOldBuilds())
        outdated.insert(u.id);

    QList<AdminData::User> out;
    for (const AdminData::User &u : data.users) {
        if (!q.isEmpty() && !u.email.toLower().contains(q))
            continue;
        bool passes = true;
        switch (filter) {
        case Filter::All:
            break;
        case Filter::Active:
            passes = u.lastSeen && *u.lastSeen > weekAgo;
            break;
        case Filter::Never:
            passes = !u.lastSeen;
            break;
        case Filter::Unconfirmed:
            passes = !u.confirmed;
            break;
        case Filter::Outdated:
            passes = outdated.contains(u.id);
            break;
        case Filter::Google:
            passes = u.provider == u"google";
            break;
        case Filter::Email:
            passes = u.provider != u"google";
            break;
        }
        if (passes)
            out.append(u);
    }

    using U = AdminData::User;
    switch (sort) {
    case Sort::LastSeen:
        std::stable_sort(out.begin(), out.end(), [](const U &a, const U &b) { return newerFirst(a.lastSeen, b.lastSeen); });
        break;
    case Sort::Joined:
        std::stable_sort(out.begin(), out.end(), [](const U &a, const U &b) { return newerFirst(a.created, b.created); });
        break;
    case Sort::ActiveDays:
        std::stable_sort(out.begin(), out.end(), [](const U &a, const U &b) { return activeDays(a) > activeDays(b); });
        break;
    case Sort::Email:
        std::stable_sort(out.begin(), out.end(), [](const U &a, const U &b) { return emailBefore(a.email, b.email); });
        break;
    }
    return out;
}

std::optional<AdminData::User> selected(const AdminData &data, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const AdminData::User &u : data.users) {
        if (u.id == *id)
            return u;
    }
    return std::nullopt;
}

Tone buildTone(const std::optional<QString> &build, const std::optional<qint64> &liveBuild)
{
    if (!build || !liveBuild)
        return Tone::Muted;
    // The text as reported: "057" or "57 " is not the live build 57.
    return *build == QString::number(*liveBuild) ? Tone::Teal : Tone::Amber;
}

QString buildText(const AdminData::User &user)
{
    if (user.usage && user.usage->build)
        return *user.usage->build;
    return QStringLiteral("\u2013");
}

QString signInLabel(const QString &provider)
{
    if (provider == u"google")
        return QStringLiteral("Google");
    if (provider == u"email")
        return QStringLiteral("Email");
    // Words are what white space separates; the first letter of each goes up, the rest down.
    QString out;
    bool wordStart = true;
    for (const QChar c : provider) {
        out += wordStart ? c.toUpper() : c.toLower();
        wordStart = c.isSpace();
    }
    return out;
}

Tone signInTone(const QString &provider)
{
    return provider == u"google" ? Tone::Teal : Tone::Amber;
}

QList<Marker> markers(const AdminData::User &user)
{
    QList<Marker> out;
    if (user.isAdmin)
        out.append({QStringLiteral("admin"), Tone::Amber});
    if (!user.confirmed)
        out.append({QStringLiteral("unconfirmed"), Tone::Muted});
    if (user.banned)
        out.append({QStringLiteral("banned"), Tone::Red});
    return out;
}

QString countLine(qint64 rows)
{
    return QString::number(rows) + QStringLiteral(" shown");
}

QList<Figure> figures(const AdminData &data)
{
    return {
        {QStringLiteral("Accounts"), QString::number(data.users.size()),
         QString::number(data.newUsers(7).size()) + QStringLiteral(" new this week")},
        {QStringLiteral("Never signed in"), QString::number(data.neverSignedIn()), QStringLiteral("made an account only")},
        {QStringLiteral("Email not confirmed"), QString::number(data.unconfirmed), QStringLiteral("code never entered")},
        {QStringLiteral("Not updated"), QString::number(data.usersOnOldBuilds().size()), QStringLiteral("on an older build")},
    };
}

} // namespace AdminUsers
