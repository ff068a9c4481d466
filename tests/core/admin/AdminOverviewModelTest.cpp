/*
 * Checks the overview page's model and the rows it shows, from a reply down to the values a view
 * would read. Page chains a manager, a snapshot and the model over a backend that answers at once,
 * so the model can be read as soon as show returns. The row tests skip that chain and call
 * AdminRows directly with hand-made events and alerts.
 */
#include "AdminFixture.h"
#include "admin/AdminManager.h"
#include "admin/AdminOverviewModel.h"
#include "admin/AdminRows.h"
#include "admin/AdminSnapshot.h"
#include "admin/AdminTone.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The page over a snapshot whose reply the test sets.
struct Page
{
    // The order of these members matters: each later one is built with pointers to earlier ones,
    // and destruction runs the other way round.
    AdminFixture f;
    QJsonObject reply;
    // Calls back inside the request with whatever reply holds at that moment, so a refresh is
    // finished when it returns.
    AdminManager admin{[this](bool, std::function<void(int, QJsonObject)> done) { done(200, reply); }};
    AdminSnapshot snapshot{&admin, &f.clock, QStringLiteral("sarvel.test"), f.zone};
    AdminOverviewModel model{&snapshot};

    void show(const QJsonObject &r)
    {
        // The reply has to be set before the refresh, which reads it immediately.
        reply = r;
        admin.refresh(true);
    }
};

QJsonArray dailyRows(int count)
{
    // Rows end on 1 April 2026, the fixture's current day, and their active count runs from 1 for
    // the oldest.
    QJsonArray daily;
    for (int i = 0; i < count; ++i)
        daily.append(QJsonObject{{"day", QDate(2026, 4, 1).addDays(i - count + 1).toString(Qt::ISODate)}, {"activeUsers", i + 1}});
    return daily;
}

QVariantList ints(std::initializer_list<int> values)
{
    QVariantList out;
    for (int v : values)
        out.append(qint64(v));
    return out;
}

} // namespace

TEST(AdminOverviewModel, ChartPairsTheWindowBeforeFromTheStart)
{
    Page p;
    p.model.setRangeDays(7);
    p.show({{"users", QJsonArray{}}, {"analytics", QJsonObject{{"daily", dailyRows(10)}}}});
    // The last seven rows now; the first three before, drawn on the first three days.
    EXPECT_EQ(p.model.chartNow(), ints({4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(p.model.chartBefore(), ints({1, 2, 3}));
    ASSERT_EQ(p.model.chartDays().size(), 7);
    // Days are passed to the chart as milliseconds since the epoch, taken at local midnight. Seven
    // rows ending on 1 April begin on 26 March.
    EXPECT_EQ(p.model.chartDays().first().toLongLong(), p.f.local(2026, 3, 26).toMSecsSinceEpoch());
    EXPECT_EQ(p.model.dayStride(), 1);

    // Fewer rows than a window: all of them now, nothing before.
    QSignalSpy changed(&p.model, &AdminOverviewModel::changed);
    p.model.setRangeDays(90);
    // Changing the range recomputes from the reply already loaded and signals once; no refresh is
    // needed.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(p.model.chartNow().size(), 10);
    EXPECT_TRUE(p.model.chartBefore().isEmpty());
    // The label spacing follows the chosen range and not the ten rows actually drawn.
    EXPECT_EQ(p.model.dayStride(), 14);
    EXPECT_EQ(p.model.chartSubtitle(), QStringLiteral("Last 90 Days, with the 90 days before dashed for comparison"));
    EXPECT_EQ(p.model.kpis().at(2).toMap().value("label").toString(), QStringLiteral("Active, last 90 days"));
    p.model.setRangeDays(45); // read as a month, as the console reads a stored range
    EXPECT_EQ(p.model.rangeDays(), 30);
}

TEST(AdminOverviewModel, AnEmptyReplyShowsEveryFallback)
{
    Page p;
    p.show({{"users", QJsonArray{}}});
    // The tiles are read by position, so index 5 is the sixth one.
    const QVariantMap kpi6 = p.model.kpis().at(5).toMap();
    EXPECT_EQ(kpi6.value("value").toString(), QStringLiteral("Down"));
    EXPECT_EQ(kpi6.value("tint").toInt(), int(AdminTone::Tone::Red));
    EXPECT_EQ(kpi6.value("note").toString(), QStringLiteral("no answer"));
    EXPECT_TRUE(p.model.kpis().at(2).toMap().value("spark").toList().isEmpty());
    // With no rows to compare, the change is muted instead of being coloured as a gain or a loss.
    EXPECT_EQ(p.model.kpis().at(2).toMap().value("deltaTone").toInt(), int(AdminTone::Tone::Muted));
    QStringList states;
    // Joins state and detail so the four health rows compare in one go. Unused sign-in methods are
    // neutral, whereas a missing server or database section is bad.
    for (const QVariant &h : p.model.health())
        states << h.toMap().value("state").toString() + u':' + h.toMap().value("detail").toString();
    EXPECT_EQ(states, (QStringList{"neutral:not used yet", "neutral:not used yet", "bad:down", "bad:\u2013"}));
    EXPECT_TRUE(p.model.events().isEmpty());
    EXPECT_TRUE(p.model.signups().isEmpty());
    // The two probes fail on an empty reply: two critical alerts, most serious first.
    EXPECT_FALSE(p.model.allClear());
    EXPECT_EQ(p.model.attentionSubtitle(), QStringLiteral("2 item(s), most serious first"));
    EXPECT_EQ(p.model.alerts().first().toMap().value("tone").toInt(), int(AdminTone::Tone::Red));
    ASSERT_EQ(p.model.routes().size(), 4);
    // The share of returning accounts is 0% when there are no accounts, with no division by zero
    // showing through.
    EXPECT_EQ(p.model.routes().at(0).toMap().value("text").toString(), QStringLiteral("0% of accounts came back on a second day"));
    EXPECT_EQ(p.model.routes().at(2).toMap().value("page").toString(), QStringLiteral("System Health"));
    EXPECT_EQ(p.model.routes().at(2).toMap().value("icon").toString(), QStringLiteral("waveform.path.ecg"));
}

TEST(AdminOverviewModel, SignupsNewestFirstUndatedLastWithRelativeTimes)
{
    Page p;
    // The reply is deliberately out of order, with the undated account in the middle, so the order
    // below must come from sorting.
    p.show({{"users",
             QJsonArray{
                 QJsonObject{{"id", "old"}, {"email", "old@x.test"}, {"createdAt", AdminFixture::iso(p.f.at(3 * 86400))}},
                 QJsonObject{{"id", "none"}, {"email", "none@x.test"}},
                 QJsonObject{{"id", "new"}, {"email", "new@x.test"}, {"createdAt", AdminFixture::iso(p.f.at(7200))}},
             }}});
    QStringList order, times;
    for (const QVariant &s : p.model.signups()) {
        order << s.toMap().value("id").toString();
        times << s.toMap().value("time").toString();
    }
    EXPECT_EQ(order, (QStringList{"new", "old", "none"}));
    EXPECT_FALSE(times[0].isEmpty());
    EXPECT_NE(times[0], times[1]);
    EXPECT_TRUE(times[2].isEmpty());

    // Six accounts, two of them undated: the panel lists the four dated ones, newest first.
    QJsonArray six;
    for (int i = 0; i < 6; ++i) {
        QJsonObject u{{"id", QStringLiteral("u%1").arg(i)}, {"email", QStringLiteral("u%1@x.test").arg(i)}};
        // Leaves u0 and u3 undated. The others are 10 - i hours old, from 9 hours for u1 down to 5
        // for u5, so the reply lists them oldest first.
        if (i % 3 != 0)
            u.insert("createdAt", AdminFixture::iso(p.f.at(3600 * (10 - i))));
        six.append(u);
    }
    p.show({{"users", six}});
    order.clear();
    for (const QVariant &s : p.model.signups()) {
        order << s.toMap().value("id").toString();
        EXPECT_FALSE(s.toMap().value("time").toString().isEmpty()) << s.toMap().value("id").toString().toStdString();
    }
    EXPECT_EQ(order, (QStringList{"u5", "u4", "u2", "u1"}));
}

TEST(AdminRows, EventRowsByKind)
{
    AdminFixture f;
    using Kind = AdminData::Event::Kind;
    struct Case
    {
        Kind kind;
        std::optional<QString> detail;
        AdminTone::Tone tone;
        QString full; // the detail the full row shows
    };
    // The kind decides how the detail reads: a sign-in's number becomes a build and a feedback's
    // number gets a star. An empty feedback detail stays empty and does not leave a lone star.
    const Case cases[] = {
        {Kind::Signup, QStringLiteral("web"), AdminTone::Tone::Teal, "web"},
        {Kind::Confirmed, std::nullopt, AdminTone::Tone::Green, ""},
        {Kind::Signin, QStringLiteral("57"), AdminTone::Tone::Dim, "build 57"},
        {Kind::Mfa, QStringLiteral(""), AdminTone::Tone::Green, ""},
        {Kind::Feedback, QStringLiteral("4"), AdminTone::Tone::Amber, "4 \u2605"},
        {Kind::Feedback, QStringLiteral(""), AdminTone::Tone::Amber, ""},
        {Kind::Change, QStringLiteral("profiles"), AdminTone::Tone::AmberDim, "profiles"},
    };
    for (const Case &c : cases) {
        AdminData::Event e;
        e.id = 3;
        e.kind = c.kind;
        e.detail = c.detail;
        e.date = f.at(7200);
        const QVariantMap full = AdminRows::eventRow(e, false, f.clock.now());
        const QVariantMap compact = AdminRows::eventRow(e, true, f.clock.now());
        EXPECT_EQ(full.value("tone").toInt(), int(c.tone)) << int(c.kind);
        EXPECT_EQ(full.value("detail").toString(), c.full) << int(c.kind);
        EXPECT_EQ(compact.value("detail").toString(), QString()) << "the compact row never shows the detail";
        // The event was given no email, and the row says so in words instead of leaving a gap.
        EXPECT_EQ(full.value("email").toString(), QStringLiteral("deleted account"));
        EXPECT_NE(full.value("time"), compact.value("time")) << "a date and time against a relative time";
    }
    // An event with no kind set counts as a sign-up, which the label check below relies on.
    AdminData::Event named;
    named.email = QStringLiteral("ada@x.test");
    EXPECT_EQ(AdminRows::emailText(named), QStringLiteral("ada@x.test"));
    EXPECT_EQ(AdminRows::eventRow(named, true, f.clock.now()).value("kindLabel").toString(), QStringLiteral("Sign-up"));
}

TEST(AdminRows, AlertRowsColourTheirLevelAndNameThePage)
{
    AdminData::Alert a;
    a.id = QStringLiteral("tables");
    a.title = QStringLiteral("Tables without row security");
    a.page = AdminPage::Security;
    using Level = AdminData::Alert::Level;
    using Tone = AdminTone::Tone;
    // One alert is reused and its level alone changes, so a different colour can come from nothing
    // else, and the page name must stay the same.
    for (const auto &[level, tone] :
         QList<QPair<Level, Tone>>{{Level::Critical, Tone::Red}, {Level::Warning, Tone::Amber}, {Level::Info, Tone::Teal}}) {
        a.level = level;
        const QVariantMap row = AdminRows::alertRow(a);
        EXPECT_EQ(row.value("tone").toInt(), int(tone));
        EXPECT_EQ(row.value("page").toString(), QStringLiteral("Security"));
    }
}
