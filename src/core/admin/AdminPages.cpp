#include "AdminPages.h"

namespace AdminPages {

QList<AdminPage> all()
{
    return {AdminPage::Overview, AdminPage::Analytics, AdminPage::Users,    AdminPage::Integrations, AdminPage::Usage,
            AdminPage::Health,   AdminPage::Events,    AdminPage::Security, AdminPage::Settings};
}

QString title(AdminPage page)
{
    switch (page) {
    case AdminPage::Overview:
        return QStringLiteral("Overview");
    case AdminPage::Analytics:
        return QStringLiteral("Analytics");
    case AdminPage::Users:
        return QStringLiteral("Users");
    case AdminPage::Integrations:
        return QStringLiteral("Integrations");
    case AdminPage::Usage:
        return QStringLiteral("AI & Usage");
    case AdminPage::Health:
        return QStringLiteral("System Health");
    case AdminPage::Events:
        return QStringLiteral("Events & Logs");
    case AdminPage::Security:
        return QStringLiteral("Security");
    case AdminPage::Settings:
        return QStringLiteral("Admin Settings");
    }
    return {};
}

std::optional<AdminPage> fromTitle(const QString &text)
{
    for (AdminPage page : all()) {
        if (title(page) == text)
            return page;
    }
    return std::nullopt;
}

QString icon(AdminPage page)
{
    switch (page) {
    case AdminPage::Overview:
        return QStringLiteral("square.grid.2x2");
    case AdminPage::Analytics:
        return QStringLiteral("chart.xyaxis.line");
    case AdminPage::Users:
        return QStringLiteral("person.2");
    case AdminPage::Integrations:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    case AdminPage::Usage:
        return QStringLiteral("gauge.with.dots.needle.33percent");
    case AdminPage::Health:
        return QStringLiteral("waveform.path.ecg");
    case AdminPage::Events:
        return QStringLiteral("list.bullet.rectangle");
    case AdminPage::Security:
        return QStringLiteral("lock.shield");
    case AdminPage::Settings:
        return QStringLiteral("slider.horizontal.3");
    }
    return {};
}

QString subtitle(AdminPage page)
{
    switch (page) {
    case AdminPage::Overview:
        return QStringLiteral("What needs attention right now");
    case AdminPage::Analytics:
        return QStringLiteral("Growth, engagement, retention and feedback over time");
    case AdminPage::Users:
        return QStringLiteral("Every account, with filters and a detail view");
    case AdminPage::Integrations:
        return QStringLiteral("Sign-in methods, email codes, the update server and the database");
    case AdminPage::Usage:
        return QStringLiteral("What Sarvel uses of its free plans, and where AI runs");
    case AdminPage::Health:
        return QStringLiteral("Update server, database and which builds people run");
    case AdminPage::Events:
        return QStringLiteral("Sign-ups, sign-ins, confirmations and data changes, newest first");
    case AdminPage::Security:
        return QStringLiteral("Access checks, two-factor, sessions and admin accounts");
    case AdminPage::Settings:
        return QStringLiteral("Admins, refresh, export, and how the numbers are worked out");
    }
    return {};
}

QList<Group> groups()
{
    return {
        {QStringLiteral("Monitor"), {AdminPage::Overview, AdminPage::Analytics}},
        {QStringLiteral("People"), {AdminPage::Users}},
        {QStringLiteral("Platform"), {AdminPage::Integrations, AdminPage::Usage, AdminPage::Health}},
        {QStringLiteral("Records"), {AdminPage::Events, AdminPage::Security}},
    };
}

QList<AdminAnalyticsTab> tabs()
{
    return {AdminAnalyticsTab::Overview, AdminAnalyticsTab::Engagement, AdminAnalyticsTab::Retention, AdminAnalyticsTab::Feedback};
}

QString tabTitle(AdminAnalyticsTab tab)
{
    switch (tab) {
    case AdminAnalyticsTab::Overview:
        return QStringLiteral("Overview");
    case AdminAnalyticsTab::Engagement:
        return QStringLiteral("Engagement");
    case AdminAnalyticsTab::Retention:
        return QStringLiteral("Retention");
    case AdminAnalyticsTab::Feedback:
        return QStringLiteral("Feedback");
    }
    return {};
}

std::optional<AdminAnalyticsTab> tabFromTitle(const QString &text)
{
    for (AdminAnalyticsTab tab : tabs()) {
        if (tabTitle(tab) == text)
            return tab;
    }
    return std::nullopt;
}

} // namespace AdminPages

namespace AdminRanges {

QList<AdminRange> all()
{
    return {AdminRange::Week, AdminRange::Month, AdminRange::Quarter};
}

int indexOf(AdminRange range)
{
    return int(all().indexOf(range));
}

std::optional<AdminRange> at(int index)
{
    const QList<AdminRange> ranges = all();
    if (index < 0 || index >= ranges.size())
        return std::nullopt;
    return ranges.at(index);
}

int days(AdminRange range)
{
    return static_cast<int>(range);
}

std::optional<AdminRange> fromDays(qint64 value)
{
    for (AdminRange range : all()) {
        if (days(range) == value)
            return range;
    }
    return std::nullopt;
}

AdminRange fromStored(qint64 value)
{
    return fromDays(value).value_or(AdminRange::Month);
}

QString label(AdminRange range)
{
    return QString::number(days(range)) + u'd';
}

QString windowText(AdminRange range)
{
    return QStringLiteral("last %1 days").arg(days(range));
}

int dayStride(AdminRange range)
{
    switch (range) {
    case AdminRange::Week:
        return 1;
    case AdminRange::Month:
        return 5;
    case AdminRange::Quarter:
        return 14;
    }
    return 1;
}

} // namespace AdminRanges
