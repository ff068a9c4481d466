#pragma once

#include <QList>
#include <QString>
#include <optional>

// The console's nine pages, with their titles, symbols, subtitles and sidebar sections.
enum class AdminPage { Overview, Analytics, Users, Integrations, Usage, Health, Events, Security, Settings };

// The window of days that charts and comparisons cover.
enum class AdminRange { Week = 7, Month = 30, Quarter = 90 };

// The Analytics page's tabs, in the order of its tab strip.
enum class AdminAnalyticsTab { Overview, Engagement, Retention, Feedback };

namespace AdminPages {

QList<AdminPage> all();
// The page's title; it is also its identity.
QString title(AdminPage page);
// Only an exact title (case-sensitive) names a page.
std::optional<AdminPage> fromTitle(const QString &title);
// The icon's name (the views map it to a glyph).
QString icon(AdminPage page);
QString subtitle(AdminPage page);

struct Group
{
    QString label;
    QList<AdminPage> pages;
};
// Monitor, People, Platform, Records; the settings page is in none of them.
QList<Group> groups();

QList<AdminAnalyticsTab> tabs();
QString tabTitle(AdminAnalyticsTab tab);
// Only an exact title (case-sensitive) names a tab.
std::optional<AdminAnalyticsTab> tabFromTitle(const QString &title);

} // namespace AdminPages

namespace AdminRanges {

QList<AdminRange> all();
int days(AdminRange range);
// Only 7, 30 and 90 name a range.
std::optional<AdminRange> fromDays(qint64 days);
// A range's place among all(), as a picker shows them; none for a place past them.
int indexOf(AdminRange range);
std::optional<AdminRange> at(int index);
// A stored day count as the console reads it: 7 a week, 90 a quarter, anything else a month.
AdminRange fromStored(qint64 days);
// "7d", "30d", "90d".
QString label(AdminRange range);
// "last 7 days", "last 30 days", "last 90 days".
QString windowText(AdminRange range);
// The day axes' label stride: 1, 5 or 14 days.
int dayStride(AdminRange range);

} // namespace AdminRanges
