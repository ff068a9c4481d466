/*
 * Prepares the figures, chart and lists of the screen-time page for one chosen range. The
 * tracker's signals and setRange() lead to recompute(), which reads the range's days from the
 * tracker, adds them into one and rebuilds the tiles, ticks and four row models from that sum.
 * Status and website texts are not stored but read from the tracker when asked for. barWidths()
 * works on the category seconds and total that the last recompute() left behind.
 */
#include "UsageAnalyticsModel.h"

#include "ScreenUsageTracker.h"
#include "UsageAnalytics.h"
#include "foundation/Rounding.h"

#include <QLocale>

using namespace UsageAnalytics;

namespace {
// These texts are both what ranges() offers and what m_range is compared with, so a changed
// wording has to go through these constants.
const QString kToday = QStringLiteral("Today");
const QString kYesterday = QStringLiteral("Yesterday");
const QString kWeek = QStringLiteral("Last 7 Days");
} // namespace

// Needs a tracker that is not null, as it is used at once without a check. The names given to each
// row model are the keys recompute() fills in, so the two must change together.
UsageAnalyticsModel::UsageAnalyticsModel(ScreenUsageTracker *tracker, QObject *parent)
    : QObject(parent),
      m_tracker(tracker),
      m_categories(new UsageRowsModel({"category", "label", "color", "durationText"}, this)),
      m_chart(new UsageRowsModel({"label", "social", "rest"}, this)),
      m_apps(new UsageRowsModel({"bundleID", "name", "categoryLabel", "isSocial", "durationText", "icon"}, this)),
      m_sites(new UsageRowsModel({"site", "color", "durationText", "accessibleLabel"}, this))
{
    ScreenUsageTracker *t = this->tracker();
    connect(t, &ScreenUsageTracker::daysChanged, this, &UsageAnalyticsModel::recompute);
    connect(t, &ScreenUsageTracker::listableChanged, this, &UsageAnalyticsModel::recompute);
    connect(t, &ScreenUsageTracker::isPausedChanged, this, &UsageAnalyticsModel::statusChanged);
    // Switching website counting changes the texts and also whether recompute() lists sites, so
    // both are refreshed; a change in blocked browsers touches only the texts.
    connect(t, &ScreenUsageTracker::tracksWebsitesChanged, this, [this] {
        emit websitesChanged();
        recompute();
    });
    connect(t, &ScreenUsageTracker::blockedBrowsersChanged, this, &UsageAnalyticsModel::websitesChanged);
    // Called after the connections, so the listableChanged that follows the background read is not
    // missed. Until then the first recompute() works with what the tracker knows so far.
    t->loadListability();
    recompute();
}

ScreenUsageTracker *UsageAnalyticsModel::tracker() const
{
    return m_tracker;
}

QStringList UsageAnalyticsModel::ranges() const
{
    return {kToday, kYesterday, kWeek};
}

// Choosing the current range again does nothing. While rangeChanged is emitted the range is
// already the new one, but tiles and rows still show the old period until recompute() has run.
void UsageAnalyticsModel::setRange(const QString &range)
{
    if (m_range == range)
        return;
    m_range = range;
    emit rangeChanged();
    recompute();
}

bool UsageAnalyticsModel::isPaused() const
{
    return tracker()->isPaused();
}

QString UsageAnalyticsModel::statusText() const
{
    return isPaused() ? QStringLiteral("Paused while your computer is idle or locked") : QStringLiteral("Tracking now");
}

QString UsageAnalyticsModel::emptyMessage() const
{
    if (m_range == kToday)
        return QStringLiteral("Nothing yet today. Keep Sarvel open while you use your computer and your time shows up here.");
    return QStringLiteral("No usage recorded for this period. Sarvel only counts time while it's open.");
}

// The units named here must match the divisions in recompute(): by 3600 for the week, by 60 for a
// single day.
QString UsageAnalyticsModel::chartTitle() const
{
    return m_range == kWeek ? QStringLiteral("DAILY SCREEN TIME (HOURS)") : QStringLiteral("BY HOUR (MINUTES)");
}

bool UsageAnalyticsModel::tracksWebsites() const
{
    return tracker()->tracksWebsites();
}

QString UsageAnalyticsModel::readBrowsers()
{
    return QStringLiteral("Chrome, Chromium, Brave, Edge or Firefox");
}

QString UsageAnalyticsModel::websitesReadText() const
{
    return QStringLiteral("Sarvel reads only the address of the tab in front in %1 (the window's title where the browser "
                          "has no Sarvel extension), and keeps just the site name on this computer. Add the extension in "
                          "Settings › Permissions.")
        .arg(readBrowsers());
}

QString UsageAnalyticsModel::websitesEmptyText() const
{
    return QStringLiteral("No websites yet. Browse in %1 and they show up here.").arg(readBrowsers());
}

QString UsageAnalyticsModel::blockedNotice() const
{
    return blockedBrowsersNotice(tracker()->blockedBrowserList());
}

void UsageAnalyticsModel::enableWebsiteTracking()
{
    tracker()->enableWebsiteTracking();
}

void UsageAnalyticsModel::disableWebsiteTracking()
{
    tracker()->disableWebsiteTracking();
}

QVariantList UsageAnalyticsModel::barWidths(double width) const
{
    QVariantList out;
    // Qualified because the member of the same name hides the namespace's function. The widths
    // come in the order of the category rows.
    for (double w : UsageAnalytics::barWidths(m_categorySeconds, m_total, width))
        out.append(w);
    return out;
}

// Rebuilds everything from the tracker's days on each call. New values are collected in locals
// first, so they can be compared with the old ones before these are replaced.
void UsageAnalyticsModel::recompute()
{
    ScreenUsageTracker *t = tracker();
    const bool week = m_range == kWeek;
    // Days back from today, oldest first, so the week's bars end with today. As merged() keeps the
    // left name, an application goes by its name on the oldest of these days that has it.
    const QList<int> offsets = m_range == kToday ? QList<int>{0}
        : m_range == kYesterday                  ? QList<int>{1}
                                                 : QList<int>{6, 5, 4, 3, 2, 1, 0};
    QList<std::pair<QDate, Day>> days;
    Day combined;
    for (int n : offsets) {
        const Day d = t->usage(n);
        days.append({t->today().addDays(-n), d});
        combined = merged(combined, d);
    }
    const double sum = total(combined);
    // Less than a second in total counts as no data.
    const bool hasData = sum >= 1.0;

    QStringList tiles(6);
    const double social = socialSeconds(combined);
    tiles[0] = duration(sum);
    // Divides by seven even if some days are empty: 14 hours in the week read "2h daily average".
    tiles[1] = week ? duration(sum / 7.0) + QStringLiteral(" daily average") : QStringLiteral("Apps and websites");
    tiles[2] = duration(social);
    // One social hour out of three gives 33%; an empty range gives 0% without dividing by zero.
    tiles[3] = QString::number(sum > 0 ? roundHalfAwayFromZero(social / sum * 100.0) : 0) + QStringLiteral("% of screen time");
    // Points into combined.apps, so that container must not change while `best` is in use. The
    // strict comparison lets the first of equals win.
    const ScreenTimeDays::AppUsage *best = nullptr;
    for (auto it = combined.apps.cbegin(); it != combined.apps.cend(); ++it) {
        if (!best || it->seconds > best->seconds)
            best = &it.value();
    }
    tiles[4] = best ? best->name : QStringLiteral("\u2014");
    tiles[5] = best ? duration(best->seconds) : QString();

    QList<QVariantMap> categoryRows;
    QList<double> categorySeconds;
    // The local list above hides the function of the same name, hence the namespace.
    for (const auto &[category, seconds] : UsageAnalytics::categoryRows(combined)) {
        categoryRows.append({{"category", UsageCategories::rawValue(category)},
                             {"label", categoryLabel(category)},
                             {"color", categoryColor(category)},
                             {"durationText", duration(seconds)}});
        categorySeconds.append(seconds);
    }

    // Chart: hours of each day for a week, minutes of each hour otherwise.
    QList<QVariantMap> bars;
    double highest = 0;
    if (week) {
        for (const auto &[date, d] : days) {
            const double s = socialSeconds(d) / 3600.0;
            // The remainder is stacked on the social part, so a bar's height is the day's total: 2
            // hours with half an hour social give 0.5 and 1.5.
            const double rest = total(d) / 3600.0 - s;
            highest = std::max(highest, s + rest);
            bars.append({{"label", QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat)}, {"social", s}, {"rest", rest}});
        }
    } else {
        // A day has 24 bars whatever it holds, as hours missing from the lists read as 0. An hour
        // with 1800 s, 600 of them social, gives 10 and 20 minutes.
        for (int h = 0; h < 24; ++h) {
            const double s = combined.hourlySocial.value(h, 0.0) / 60.0;
            const double rest = combined.hourly.value(h, 0.0) / 60.0 - s;
            highest = std::max(highest, s + rest);
            // Only these five hours carry a label; the other bars keep their place with an empty
            // one.
            const bool marked = h == 0 || h == 6 || h == 12 || h == 18 || h == 23;
            bars.append({{"label", marked ? hourLabel(h) : QString()}, {"social", s}, {"rest", rest}});
        }
    }
    QVariantList ticks;
    const QList<double> tickValues = niceTicks(highest);
    const QStringList tickLabels = ChartTicks::labels(tickValues);
    for (qsizetype i = 0; i < tickValues.size(); ++i)
        ticks.append(QVariantMap{{"value", tickValues.at(i)}, {"label", tickLabels.at(i)}});

    QList<std::pair<QString, double>> appList;
    for (auto it = combined.apps.cbegin(); it != combined.apps.cend(); ++it) {
        // Filtered before the cut to eight, so an application that may not be listed does not take
        // up a place.
        if (t->isListable(it.key()))
            appList.append({it.key(), it->seconds});
    }
    orderBySeconds(appList);
    QList<QVariantMap> appRows;
    for (const auto &[id, seconds] : appList.mid(0, 8)) {
        const Category c = t->categoryForApp(id);
        appRows.append({{"bundleID", id},
                        {"name", combined.apps.value(id).name},
                        {"categoryLabel", categoryLabel(c)},
                        {"isSocial", c == Category::Social},
                        {"durationText", duration(seconds)},
                        {"icon", t->iconSource(id)}});
    }

    QList<std::pair<QString, double>> siteList;
    // With website counting off the list stays empty, even if the days still hold sites.
    if (t->tracksWebsites()) {
        for (auto it = combined.sites.cbegin(); it != combined.sites.cend(); ++it)
            siteList.append({it.key(), it.value()});
    }
    orderBySeconds(siteList);
    QList<QVariantMap> siteRows;
    for (const auto &[site, seconds] : siteList.mid(0, 6)) {
        // A site without a known category is shown as Web, labelled "Other Websites".
        const Category c = UsageCategories::categoryForDomain(site).value_or(Category::Web);
        siteRows.append(
            {{"site", site},
             {"color", categoryColor(c)},
             {"durationText", duration(seconds)},
             {"accessibleLabel", site + QStringLiteral(", ") + categoryLabel(c) + QStringLiteral(", ") + duration(seconds)}});
    }

    // Must come before the assignments below, which overwrite the old values. The chart maximum
    // needs no comparison because it follows from the ticks.
    const bool changed = hasData != m_hasData || tiles != m_tiles || ticks != m_chartTicks ||
        categorySeconds != m_categorySeconds || sum != m_total;
    m_hasData = hasData;
    m_tiles = tiles;
    m_chartTicks = ticks;
    // Stays above zero even without ticks or with a last tick of 0, so a bar's value can be
    // divided by it.
    m_chartMaximum = tickValues.isEmpty() ? 1.0 : std::max(tickValues.last(), 1e-9);
    m_categorySeconds = categorySeconds;
    m_total = sum;
    m_categories->setRows(categoryRows);
    m_chart->setRows(bars);
    m_apps->setRows(appRows);
    m_sites->setRows(siteRows);
    // Emitted last, so whoever reacts finds the figures and all four row models already renewed.
    if (changed)
        emit figuresChanged();
}
