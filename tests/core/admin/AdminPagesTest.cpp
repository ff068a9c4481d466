/*
 * Pins the lookups behind the console's navigation: titles to pages and tabs, pages to their
 * groups, and day counts to ranges. The weight is on input that matches nothing, which is either
 * refused with nullopt or replaced by a default.
 */
#include "admin/AdminPages.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(AdminPages, TitlesNameExactlyOnePage)
{
    EXPECT_EQ(AdminPages::fromTitle(QStringLiteral("Admin Settings")), AdminPage::Settings);
    EXPECT_EQ(AdminPages::fromTitle(QStringLiteral("AI & Usage")), AdminPage::Usage);
    // Near misses: wrong case, part of "Admin Settings", nothing at all, and a trailing space. The
    // lookup neither trims nor folds case.
    for (const char *wrong : {"overview", "Settings", "", "Users "})
        EXPECT_EQ(AdminPages::fromTitle(QString::fromLatin1(wrong)), std::nullopt) << wrong;
    EXPECT_EQ(AdminPages::tabFromTitle(QStringLiteral("Retention")), AdminAnalyticsTab::Retention);
    EXPECT_EQ(AdminPages::tabFromTitle(QStringLiteral("retention")), std::nullopt);

    // Eight pages in four sections, each once; settings in none.
    QList<AdminPage> grouped;
    QStringList labels;
    for (const AdminPages::Group &g : AdminPages::groups()) {
        labels.append(g.label);
        grouped += g.pages;
    }
    EXPECT_EQ(labels, (QStringList{"Monitor", "People", "Platform", "Records"}));
    EXPECT_EQ(grouped.size(), 8);
    // The list and the set both hold eight, so no page sits in two groups.
    EXPECT_EQ(QSet<AdminPage>(grouped.cbegin(), grouped.cend()).size(), 8);
    EXPECT_FALSE(grouped.contains(AdminPage::Settings));
    for (AdminPage page : AdminPages::all())
        EXPECT_FALSE(AdminPages::subtitle(page).isEmpty() || AdminPages::icon(page).isEmpty());
}

TEST(AdminPages, RangesReadTheStoredDayCount)
{
    // The same 45 is refused by fromDays but read as a month by fromStored, so a stored count
    // always gives a usable range.
    EXPECT_EQ(AdminRanges::fromDays(45), std::nullopt);
    EXPECT_EQ(AdminRanges::fromDays(90), AdminRange::Quarter);
    EXPECT_EQ(AdminRanges::fromStored(45), AdminRange::Month);
    EXPECT_EQ(AdminRanges::fromStored(7), AdminRange::Week);
    QStringList labels;
    for (AdminRange r : AdminRanges::all())
        labels.append(AdminRanges::label(r) + u'/' + QString::number(AdminRanges::dayStride(r)));
    EXPECT_EQ(labels, (QStringList{"7d/1", "30d/5", "90d/14"}));
    EXPECT_EQ(AdminRanges::windowText(AdminRange::Quarter), QStringLiteral("last 90 days"));
}
