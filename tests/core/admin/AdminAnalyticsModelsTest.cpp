// The Analytics page's models: what each tab hands its view from a reply, and that a refresh
// with the same figures, or a window the tab does not follow, tells the view nothing.
#include "AdminFixture.h"
#include "admin/AdminAnalyticsModels.h"
#include "admin/AdminTone.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"

#include <QJsonArray>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A snapshot fed reply by reply, as the console's refresh feeds it.
struct Feed
{
    // Members are built in this order and destroyed in reverse. The snapshot takes pointers to the
    // manager and the clock, so both have to come before it.
    AdminFixture f;
    // Holds the callback of the latest refresh instead of calling it, so that a test decides when
    // the reply arrives and what it says.
    std::function<void(int, QJsonObject)> pending;
    AdminManager admin{[this](bool, std::function<void(int, QJsonObject)> done) { pending = std::move(done); }};
    AdminSnapshot snapshot{&admin, &f.clock, QStringLiteral("sarvel.test"), f.zone};

    void reply(const QJsonObject &body)
    {
        // Refresh has to come first, since it makes the manager call the lambda that fills
        // pending. Calling an empty std::function would throw.
        admin.refresh(true);
        pending(200, body);
    }
};

// Row i holds figures that can be worked out by hand: i active people, 2 * i sign-ins, 10 + i
// refreshes. Thirty rows from 3 March end on 1 April with i = 29, hence 29 active people and 58
// sign-ins on the last day.
QJsonArray dailyRows(QDate first, int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"day", first.addDays(i).toString(Qt::ISODate)},
                                {"activeUsers", i},
                                {"signups", i % 3},
                                {"signIns", 2 * i},
                                {"refreshes", 10 + i}});
    return rows;
}

QJsonObject feedbackReply(const QJsonArray &entries)
{
    return {{"feedback", entries}};
}

// Without a rating the key is left out altogether, which is not the same as a rating of 0.
QJsonObject entry(const char *email, const char *date, const char *message, std::optional<int> rating = std::nullopt)
{
    QJsonObject e{{"email", email}, {"createdAt", date}, {"message", message}};
    if (rating)
        e.insert("rating", *rating);
    return e;
}

// Reads one key from each map in list order. A map without the key gives an empty string, so the
// length still matches the list.
QStringList texts(const QVariantList &list, const char *key)
{
    QStringList out;
    for (const QVariant &v : list)
        out.append(v.toMap().value(QLatin1String(key)).toString());
    return out;
}

} // namespace

TEST(AdminAnalyticsModels, TheTabStripListsFourTabsAndTakesOnlyTheirExactTitles)
{
    AdminAnalyticsPageModel page;
    EXPECT_EQ(page.tabs(), (QStringList{"Overview", "Engagement", "Retention", "Feedback"}));
    EXPECT_EQ(page.tab(), QStringLiteral("Overview"));
    QSignalSpy changed(&page, &AdminAnalyticsPageModel::tabChanged);
    // A wrong case, a trailing space, an unknown title and an empty one each leave the tab as it
    // was, with no signal.
    for (const char *wrong : {"retention", "Retention ", "Users", ""})
        page.setTab(QString::fromLatin1(wrong));
    EXPECT_EQ(page.tab(), QStringLiteral("Overview"));
    EXPECT_EQ(changed.count(), 0);
    page.setTab(QStringLiteral("Retention"));
    EXPECT_EQ(page.tab(), QStringLiteral("Retention"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(AdminAnalyticsModels, OverviewFollowsTheWindowAndTellsOnlyOfChanges)
{
    Feed feed;
    AdminAnalyticsOverviewModel model(&feed.snapshot);
    QSignalSpy changed(&model, &AdminAnalyticsTabModel::changed);
    // No reply yet: four figures at 0, charts without rows.
    ASSERT_EQ(model.kpis().size(), 4);
    EXPECT_EQ(texts(model.kpis(), "value"), (QStringList{"0", "0", "0", "0"}));
    EXPECT_TRUE(model.days().isEmpty());

    const QJsonObject reply{{"analytics", QJsonObject{{"daily", dailyRows(QDate(2026, 3, 3), 30)}}}};
    feed.reply(reply);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rangeDays(), 30);
    ASSERT_EQ(model.days().size(), 30);
    EXPECT_EQ(model.days().first().toString(), QStringLiteral("2026-03-03"));
    EXPECT_EQ(model.days().last().toString(), QStringLiteral("2026-04-01"));
    EXPECT_EQ(model.signIns().last().toLongLong(), 58);
    EXPECT_EQ(model.dayStride(), 5);
    EXPECT_EQ(model.chartSubtitle(), QStringLiteral("Last 30 Days"));
    EXPECT_EQ(model.accountDays().size(), 30);
    EXPECT_EQ(model.kpis()[2].toMap().value("spark").toList().size(), 30);
    // Each day's active people, as the reply names them, draw the first figure's spark.
    const QVariantList activeSpark = model.kpis()[0].toMap().value("spark").toList();
    ASSERT_EQ(activeSpark.size(), 30);
    EXPECT_EQ(activeSpark.last().toLongLong(), 29);

    // The same reply on the next live refresh: nothing to redraw.
    feed.reply(reply);
    EXPECT_EQ(changed.count(), 1);

    // A stored 45 reads as a month (no change); 7 is a week with its own rows and stride.
    model.setRangeDays(45);
    EXPECT_EQ(changed.count(), 1);
    model.setRangeDays(7);
    EXPECT_EQ(changed.count(), 2);
    ASSERT_EQ(model.days().size(), 7);
    // Seven days that end on 1 April, that day included, begin on 26 March.
    EXPECT_EQ(model.days().first().toString(), QStringLiteral("2026-03-26"));
    EXPECT_EQ(model.dayStride(), 1);
    EXPECT_EQ(model.chartSubtitle(), QStringLiteral("Last 7 Days"));
    // Sign-ins 46..58 even steps: 7 days against the 7 before.
    const QVariantMap signIns = model.kpis()[2].toMap();
    // The week's sign-ins run from 46 to 58 and add up to 364; the week before runs from 32 to 44
    // and adds up to 266. The rise of 98 is 36.8% of 266, shown as 37%.
    EXPECT_EQ(signIns.value("value").toString(), QStringLiteral("364"));
    EXPECT_EQ(signIns.value("note").toString(), QStringLiteral("vs 266 the period before"));
    EXPECT_EQ(signIns.value("deltaText").toString(), QStringLiteral("\u25B2 37%"));
    EXPECT_EQ(signIns.value("deltaTone").toInt(), int(AdminTone::Tone::Green));
}

TEST(AdminAnalyticsModels, EngagementBucketsGreyLabelsAndBars)
{
    Feed feed;
    AdminEngagementModel model(&feed.snapshot);
    EXPECT_EQ(model.mostActive(), QVariantList());
    EXPECT_EQ(AdminEngagementModel::mostActiveEmptyText(), QStringLiteral("No activity recorded yet."));
    // User c has no usage row, so it is among the accounts but not in the ranking below.
    feed.reply(QJsonObject{{"users",
                            QJsonArray{QJsonObject{{"id", "a"}, {"email", "a@x"}}, QJsonObject{{"id", "b"}, {"email", "b@x"}},
                                       QJsonObject{{"id", "c"}, {"email", "c@x"}}}},
                           {"analytics",
                            QJsonObject{{"daily", dailyRows(QDate(2026, 3, 3), 30)},
                                        {"perUser",
                                         QJsonArray{QJsonObject{{"id", "a"}, {"activeDays", 1}},
                                                    QJsonObject{{"id", "b"}, {"activeDays", 40}}}}}}});
    ASSERT_EQ(model.dayGroupLabels().size(), 5);
    EXPECT_EQ(model.dayGroupGrey(), QStringLiteral("Never used"));
    EXPECT_EQ(model.recencyGrey(), QStringLiteral("Never"));
    // The grey label must be spelled just like one of the labels, or it would match no bucket.
    EXPECT_TRUE(model.dayGroupLabels().contains(model.dayGroupGrey()));
    EXPECT_TRUE(model.recencyLabels().contains(model.recencyGrey()));
    EXPECT_EQ(model.refreshes().size(), 30);

    EXPECT_EQ(texts(model.mostActive(), "id"), (QStringList{"b", "a"}));
    EXPECT_EQ(texts(model.mostActive(), "daysText"), (QStringList{"40 days", "1 days"}));
    // The bars follow the width the view gives them, the shortest never under 4.
    QSignalSpy changed(&model, &AdminAnalyticsTabModel::changed);
    model.setBarArea(200);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(model.mostActive()[0].toMap().value("barWidth").toDouble(), 200);
    // The longest bar, 40 days, fills the area and the other is in proportion: 200 * 1 / 40 = 5.
    EXPECT_DOUBLE_EQ(model.mostActive()[1].toMap().value("barWidth").toDouble(), 5);
    model.setBarArea(100);
    // Half the area would give 2.5, so the minimum of 4 applies.
    EXPECT_DOUBLE_EQ(model.mostActive()[1].toMap().value("barWidth").toDouble(), 4);

    model.setRangeDays(90);
    // The stride grows with the window: 1 for 7 days, 5 for 30 and 14 for 90.
    EXPECT_EQ(model.dayStride(), 14);
    EXPECT_EQ(model.kpis()[0].toMap().value("note").toString(), QStringLiteral("last 90 days"));
}

TEST(AdminAnalyticsModels, RetentionIgnoresTheWindowAndDrawsEmptyCohortsBlank)
{
    Feed feed;
    // The short month name in the cohort date depends on the default locale, which is set for this
    // test and put back at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    AdminRetentionModel model(&feed.snapshot);
    EXPECT_EQ(AdminRetentionModel::weekHeaders(), (QStringList{"Week 0", "Week 1", "Week 2", "Week 3", "Week 4"}));
    // The account is created on the very Monday that starts the current week, so it falls in the
    // last of the eight cohorts.
    feed.reply(QJsonObject{{"users", QJsonArray{QJsonObject{{"id", "a"}, {"createdAt", "2026-03-30T09:00:00Z"}}}},
                           {"analytics", QJsonObject{{"returningUsers", 1}}}});
    const QVariantList cohorts = model.cohorts();
    ASSERT_EQ(cohorts.size(), 8);
    // Oldest week first; the last is this week (Monday 30 March), the one with the account.
    EXPECT_EQ(cohorts.last().toMap().value("id").toString(), QStringLiteral("2026-03-30"));
    EXPECT_EQ(cohorts.last().toMap().value("date").toString(), QStringLiteral("Mar 30"));
    EXPECT_EQ(cohorts.last().toMap().value("size").toString(), QStringLiteral("1"));
    // A week in which nobody signed up has five blank cells with opacity 0, instead of cells that
    // say 0%.
    const QVariantList empty = cohorts.first().toMap().value("cells").toList();
    ASSERT_EQ(empty.size(), 5);
    for (const QVariant &cell : empty) {
        EXPECT_EQ(cell.toMap().value("text").toString(), QString());
        EXPECT_EQ(cell.toMap().value("opacity").toDouble(), 0);
    }
    // One returning person out of one account gives 100%. The reply has no one-day count, which
    // reads as 0.
    EXPECT_EQ(texts(model.kpis(), "value"), (QStringList{"100%", "0%", "0"}));

    QSignalSpy changed(&model, &AdminAnalyticsTabModel::changed);
    // Both calls change the window, first to 7 and then to 90 days, so a silent model shows that
    // retention doesn't depend on it.
    model.setRangeDays(7);
    model.setRangeDays(90);
    EXPECT_EQ(changed.count(), 0);
    QLocale::setDefault(before);
}

TEST(AdminAnalyticsModels, FeedbackFiguresChartAndStars)
{
    Feed feed;
    AdminFeedbackModel model(&feed.snapshot);
    EXPECT_EQ(model.messageCount(), 0);
    EXPECT_EQ(AdminFeedbackModel::emptyText(),
              QStringLiteral("No feedback yet. People are asked after a week, or can send it from Settings."));
    // One count for each of 1 to 5 stars, lowest first, with zeros instead of an empty list when
    // nothing is rated.
    EXPECT_EQ(model.ratingCounts(), (QVariantList{0, 0, 0, 0, 0}));

    // The three entries cover a normal rating, one beyond the scale, and none at all along with an
    // empty address and date.
    feed.reply(feedbackReply({entry("a@x", "2026-03-31T08:00:00Z", "Great", 4), entry("b@x", "2026-03-30T08:00:00Z", "", 7),
                              entry("", "", "No stars")}));
    // The average takes rated entries only and isn't capped at five: (4 + 7) / 2 = 5.5.
    EXPECT_EQ(texts(model.kpis(), "value"), (QStringList{"3", QStringLiteral("5.5 \u2605"), "0"}));
    EXPECT_EQ(model.ratingCounts(), (QVariantList{0, 0, 0, 1, 0})); // 7 falls in no bar
    QAbstractItemModel *rows = model.messages();
    ASSERT_EQ(rows->rowCount(), 3);
    auto role = [rows](int row, int role) { return rows->data(rows->index(row, 0), role); };
    EXPECT_EQ(role(0, AdminFeedbackListModel::StarsRole).toString(), QStringLiteral("\u2605\u2605\u2605\u2605\u2606"));
    // Beyond five the row still draws five stars; the label keeps what was given.
    EXPECT_EQ(role(1, AdminFeedbackListModel::StarsRole).toString(), QString(5, QChar(0x2605)));
    EXPECT_EQ(role(1, AdminFeedbackListModel::StarsLabelRole).toString(), QStringLiteral("7 out of 5 stars"));
    EXPECT_FALSE(role(2, AdminFeedbackListModel::HasRatingRole).toBool());
    // An entry with no address or date gives empty text in these roles rather than a placeholder.
    EXPECT_EQ(role(2, AdminFeedbackListModel::EmailRole).toString(), QString());
    EXPECT_EQ(role(2, AdminFeedbackListModel::DetailsRole).toString(), QString());
    EXPECT_EQ(role(2, AdminFeedbackListModel::MessageRole).toString(), QStringLiteral("No stars"));

    QSignalSpy changed(&model, &AdminAnalyticsTabModel::changed);
    model.setRangeDays(7);
    EXPECT_EQ(changed.count(), 0);
}

TEST(AdminAnalyticsModels, MessagesUpdateByDiffNotByRebuilding)
{
    AdminFeedbackListModel list;
    auto fb = [](const char *email, int day, const char *message, std::optional<qint64> rating = std::nullopt) {
        AdminData::Feedback f;
        f.email = QString::fromLatin1(email);
        f.date = QDateTime(QDate(2026, 3, day), QTime(9, 0), QTimeZone::utc());
        f.message = QString::fromLatin1(message);
        f.rating = rating;
        return f;
    };
    const QList<AdminData::Feedback> first{fb("a@x", 2, "one"), fb("b@x", 1, "two")};
    // Filled before the spies exist, so the first fill isn't counted.
    list.setEntries(first);

    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy updated(&list, &QAbstractItemModel::dataChanged);
    struct Step
    {
        const char *what;
        QList<AdminData::Feedback> entries;
        // How often each signal must fire when the model goes from the previous step's entries to
        // this one's.
        int inserted, reset, updated;
    };
    QList<AdminData::Feedback> rated = first;
    rated[1].rating = 3;
    QList<AdminData::Feedback> newer{fb("c@x", 3, "three")};
    newer += rated;
    QList<AdminData::Feedback> reordered{newer[1], newer[0], newer[2]};
    // The steps form a chain: each list is compared with the one left by the step before, so their
    // order matters. A new top row or an edited row is patched in place, while a new order or a
    // removed row makes the model reset.
    const Step steps[] = {
        {"the same entries", first, 0, 0, 0},         {"a rating added to the second row", rated, 0, 0, 1},
        {"a newer entry at the top", newer, 1, 0, 0}, {"the same rows in another order", reordered, 0, 1, 0},
        {"an entry gone", {newer[0]}, 0, 1, 0},
    };
    for (const Step &s : steps) {
        inserted.clear();
        reset.clear();
        updated.clear();
        list.setEntries(s.entries);
        EXPECT_EQ(inserted.count(), s.inserted) << s.what;
        EXPECT_EQ(reset.count(), s.reset) << s.what;
        EXPECT_EQ(updated.count(), s.updated) << s.what;
        EXPECT_EQ(list.rowCount(), s.entries.size()) << s.what;
    }
    // The inserted range is the new top row only; the updated one the row that changed.
    list.setEntries(first);
    // Going back to the first list may send signals of its own, which must not count here.
    inserted.clear();
    list.setEntries(QList<AdminData::Feedback>{fb("d@x", 4, "four")} + first);
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row; argument 0 is the parent.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    updated.clear();
    // Built anew with equal content: only the edited row differs, so the model has to compare
    // entries by value.
    QList<AdminData::Feedback> edited = QList<AdminData::Feedback>{fb("d@x", 4, "four")} + first;
    edited[2].version = QStringLiteral("1.2");
    list.setEntries(edited);
    ASSERT_EQ(updated.count(), 1);
    // The first argument of dataChanged is the top left index of the changed range.
    EXPECT_EQ(updated[0][0].value<QModelIndex>().row(), 2);
}
