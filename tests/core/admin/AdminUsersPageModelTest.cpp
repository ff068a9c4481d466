#include "AdminFixture.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "admin/AdminUserDetailModel.h"
#include "admin/AdminUsersPageModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The Users page over a backend whose replies and ban answers the test releases.
struct Page
{
    AdminFixture f;
    QList<std::function<void(int, QJsonObject)>> overviews;
    struct Ban
    {
        QString id;
        bool banned;
        std::function<void(std::optional<QString>)> done;
    };
    QList<Ban> bans;
    AdminManager admin{[this](bool, std::function<void(int, QJsonObject)> done) { overviews.append(std::move(done)); }};
    AdminSnapshot snapshot{&admin, &f.clock, QStringLiteral("sarvel.test"), f.zone};
    AdminUsersPageModel page{
        {&snapshot, &admin, [this](const QString &id, bool banned, std::function<void(std::optional<QString>)> done) {
             bans.append({id, banned, std::move(done)});
         }}};
    QAbstractItemModelTester tester{page.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};

    // A new reply reaches the page as a new snapshot.
    void reply(const QJsonObject &body)
    {
        admin.refresh(true);
        overviews.takeLast()(200, body);
    }
    QStringList emails() const
    {
        QStringList out;
        for (const AdminUsersListModel::Row &r : page.rows()->rows())
            out.append(r.email);
        return out;
    }
    QStringList selectedRows() const
    {
        QStringList out;
        for (const AdminUsersListModel::Row &r : page.rows()->rows()) {
            if (r.selected)
                out.append(r.id);
        }
        return out;
    }
};

QJsonObject user(const char *id, const char *email, const QJsonObject &more = {})
{
    QJsonObject o = more;
    o.insert("id", id);
    o.insert("email", email);
    return o;
}

// Four accounts: ada signed in an hour ago on build 57 (live), bob never signed in and is
// unconfirmed, cy signs in with Google on build 56, dee is an administrator and banned.
QJsonObject fourAccounts(const AdminFixture &f)
{
    return QJsonObject{
        {"users",
         QJsonArray{user("a", "ada@example.com",
                         {{"lastSignInAt", AdminFixture::iso(f.at(3600))}, {"createdAt", AdminFixture::iso(f.at(86400))}}),
                    user("b", "Bob@example.com", {{"confirmed", false}}),
                    user("c", "cy@example.com", {{"provider", "google"}, {"lastSignInAt", AdminFixture::iso(f.at(8 * 86400))}}),
                    user("d", "dee@example.com", {{"banned", true}, {"lastSignInAt", AdminFixture::iso(f.at(60))}})}},
        {"analytics",
         QJsonObject{{"perUser",
                      QJsonArray{QJsonObject{{"id", "a"}, {"build", "57"}, {"activeDays", 3}},
                                 QJsonObject{{"id", "c"}, {"build", "56"}, {"activeDays", 9}}}},
                     {"unconfirmed", 5}}},
        {"liveVersion", QJsonObject{{"version", "2.1"}, {"build", 57}}},
        {"security", QJsonObject{{"admins", QJsonArray{"d"}}}},
    };
}

} // namespace

TEST(AdminUsersPageModel, SearchFilterAndSortShapeTheRowsAndTheCount)
{
    Page p;
    p.reply(fourAccounts(p.f));
    EXPECT_EQ(p.emails(), (QStringList{"dee@example.com", "ada@example.com", "cy@example.com", "Bob@example.com"}));
    EXPECT_EQ(p.page.countLine(), QStringLiteral("4 shown"));

    QSignalSpy rowsChanged(&p.page, &AdminUsersPageModel::rowsChanged);
    p.page.setSearch(QStringLiteral(" \tBO "));
    EXPECT_EQ(p.emails(), QStringList{"Bob@example.com"});
    EXPECT_EQ(p.page.countLine(), QStringLiteral("1 shown"));
    EXPECT_EQ(rowsChanged.count(), 1);

    p.page.setSearch(QString());
    p.page.setFilterIndex(5); // Google
    EXPECT_EQ(p.page.filterTitle(), QStringLiteral("Google"));
    EXPECT_EQ(p.emails(), QStringList{"cy@example.com"});
    p.page.setFilterIndex(4); // Not updated: below the live build
    EXPECT_EQ(p.emails(), QStringList{"cy@example.com"});
    p.page.setFilterIndex(0);

    p.page.setSortIndex(3); // Email: upper case first
    EXPECT_EQ(p.page.sortLabel(), QStringLiteral("Sort: Email"));
    EXPECT_EQ(p.emails(), (QStringList{"Bob@example.com", "ada@example.com", "cy@example.com", "dee@example.com"}));
    p.page.setSortIndex(2); // Days used
    EXPECT_EQ(p.emails().first(), QStringLiteral("cy@example.com"));

    // Out-of-range choices change nothing.
    p.page.setFilterIndex(7);
    p.page.setSortIndex(-1);
    EXPECT_EQ(p.page.filterIndex(), 0);
    EXPECT_EQ(p.page.sortIndex(), 2);

    // The figures count the whole snapshot, whatever the search.
    p.page.setSearch(QStringLiteral("nobody"));
    EXPECT_EQ(p.page.countLine(), QStringLiteral("0 shown"));
    const QVariantList figures = p.page.figures();
    ASSERT_EQ(figures.size(), 4);
    const auto figure = [&](int i, const char *key) { return figures[i].toMap().value(key).toString(); };
    EXPECT_EQ(figure(0, "value"), QStringLiteral("4"));
    EXPECT_EQ(figure(0, "note"), QStringLiteral("1 new this week"));
    EXPECT_EQ(figure(1, "value"), QStringLiteral("1"));
    EXPECT_EQ(figure(2, "value"), QStringLiteral("5"));
    EXPECT_EQ(figure(3, "value"), QStringLiteral("1"));
}

TEST(AdminUsersPageModel, RowsCarryTheirMarkersColoursAndTexts)
{
    Page p;
    p.reply(fourAccounts(p.f));
    const QList<AdminUsersListModel::Row> &rows = p.page.rows()->rows();
    ASSERT_EQ(rows.size(), 4);
    const auto byId = [&](const char *id) {
        for (const AdminUsersListModel::Row &r : rows) {
            if (r.id == QLatin1String(id))
                return r;
        }
        ADD_FAILURE() << id;
        return AdminUsersListModel::Row{};
    };
    const AdminUsersListModel::Row dee = byId("d");
    ASSERT_EQ(dee.markers.size(), 2);
    EXPECT_EQ(dee.markers[0].toMap().value("text"), QStringLiteral("admin"));
    EXPECT_EQ(dee.markers[0].toMap().value("tone").toInt(), int(AdminTone::Tone::Amber));
    EXPECT_EQ(dee.markers[1].toMap().value("text"), QStringLiteral("banned"));
    EXPECT_EQ(dee.markers[1].toMap().value("tone").toInt(), int(AdminTone::Tone::Red));
    EXPECT_EQ(dee.build, QStringLiteral("\u2013"));
    EXPECT_EQ(dee.buildTone, AdminTone::Tone::Muted);
    EXPECT_EQ(dee.joined, QString());

    const AdminUsersListModel::Row ada = byId("a");
    EXPECT_TRUE(ada.markers.isEmpty());
    EXPECT_EQ(ada.build, QStringLiteral("57"));
    EXPECT_EQ(ada.buildTone, AdminTone::Tone::Teal);
    EXPECT_EQ(ada.signIn, QStringLiteral("Email"));
    EXPECT_EQ(ada.signInTone, AdminTone::Tone::Amber);
    EXPECT_EQ(ada.days, 3);
    EXPECT_FALSE(ada.joined.isEmpty());
    EXPECT_EQ(ada.lastSeenTone, AdminTone::Tone::Soft);

    const AdminUsersListModel::Row cy = byId("c");
    EXPECT_EQ(cy.buildTone, AdminTone::Tone::Amber);
    EXPECT_EQ(cy.signIn, QStringLiteral("Google"));
    EXPECT_EQ(cy.signInTone, AdminTone::Tone::Teal);

    const AdminUsersListModel::Row bob = byId("b");
    EXPECT_EQ(bob.lastSeen, QStringLiteral("never"));
    EXPECT_EQ(bob.lastSeenTone, AdminTone::Tone::Muted);
    ASSERT_EQ(bob.markers.size(), 1);
    EXPECT_EQ(bob.markers[0].toMap().value("text"), QStringLiteral("unconfirmed"));

    // The roles reach the view under these names.
    const QModelIndex first = p.page.rows()->index(0);
    const QHash<int, QByteArray> roles = p.page.rows()->roleNames();
    EXPECT_EQ(p.page.rows()->data(first, roles.key("email")).toString(), QStringLiteral("dee@example.com"));
    EXPECT_EQ(p.page.rows()->data(first, roles.key("userId")).toString(), QStringLiteral("d"));
}

TEST(AdminUsersPageModel, SelectionOutlivesFiltersAndFollowsTheSnapshot)
{
    Page p;
    p.reply(fourAccounts(p.f));
    QSignalSpy selection(&p.page, &AdminUsersPageModel::selectionChanged);

    p.page.clickRow(QStringLiteral("a"));
    EXPECT_EQ(p.page.selectedId(), QStringLiteral("a"));
    EXPECT_TRUE(p.page.detailOpen());
    EXPECT_EQ(p.page.detail()->email(), QStringLiteral("ada@example.com"));
    EXPECT_EQ(p.selectedRows(), QStringList{"a"});

    // "Google" hides ada's row: the panel stays open, no row is marked.
    p.page.setFilterIndex(5);
    EXPECT_TRUE(p.page.detailOpen());
    EXPECT_TRUE(p.selectedRows().isEmpty());
    p.page.setFilterIndex(6); // "Email" shows it again, marked
    EXPECT_EQ(p.selectedRows(), QStringList{"a"});

    // Another row moves the selection; the selected row again clears it.
    p.page.clickRow(QStringLiteral("b"));
    EXPECT_EQ(p.selectedRows(), QStringList{"b"});
    EXPECT_EQ(p.page.detail()->email(), QStringLiteral("Bob@example.com"));
    p.page.clickRow(QStringLiteral("b"));
    EXPECT_FALSE(p.page.detailOpen());
    EXPECT_TRUE(p.selectedRows().isEmpty());
    EXPECT_FALSE(p.page.detail()->isOpen());

    // A snapshot without the account closes the panel; a later one with it opens it again.
    p.page.setFilterIndex(0);
    p.page.clickRow(QStringLiteral("c"));
    QJsonObject without = fourAccounts(p.f);
    QJsonArray users = without.value("users").toArray();
    users.removeAt(2);
    without.insert("users", users);
    p.reply(without);
    EXPECT_FALSE(p.page.detailOpen());
    EXPECT_EQ(p.page.selectedId(), QStringLiteral("c"));
    p.reply(fourAccounts(p.f));
    EXPECT_TRUE(p.page.detailOpen());
    EXPECT_EQ(p.page.detail()->email(), QStringLiteral("cy@example.com"));

    const QVariantList facts = p.page.detail()->facts();
    const QString button = p.page.detail()->buttonLabel();
    p.page.closeDetail();
    EXPECT_EQ(p.page.selectedId(), QString());
    EXPECT_FALSE(p.page.detailOpen());
    EXPECT_GE(selection.count(), 6);
    // Closed, the panel acts on no account and shows the one it showed while it fades out.
    EXPECT_FALSE(p.page.detail()->isOpen());
    EXPECT_EQ(p.page.detail()->userId(), QString());
    EXPECT_EQ(p.page.detail()->email(), QStringLiteral("cy@example.com"));
    EXPECT_EQ(p.page.detail()->facts(), facts);
    EXPECT_EQ(p.page.detail()->buttonLabel(), button);
}

TEST(AdminUsersPageModel, NoAccountsShowsZeroesAndTheBackendsOwnUnconfirmedCount)
{
    Page p;
    p.reply(QJsonObject{{"analytics", QJsonObject{{"unconfirmed", 2}}}});
    EXPECT_EQ(p.page.rows()->count(), 0);
    EXPECT_EQ(p.page.countLine(), QStringLiteral("0 shown"));
    const QVariantList figures = p.page.figures();
    ASSERT_EQ(figures.size(), 4);
    const auto figure = [&](int i, const char *key) { return figures[i].toMap().value(key).toString(); };
    EXPECT_EQ(figure(0, "value"), QStringLiteral("0"));
    EXPECT_EQ(figure(0, "note"), QStringLiteral("0 new this week"));
    EXPECT_EQ(figure(1, "value"), QStringLiteral("0"));
    EXPECT_EQ(figure(2, "value"), QStringLiteral("2"));
    EXPECT_EQ(figure(3, "value"), QStringLiteral("0"));
}

// --- Rows by identity

namespace {

AdminUsersListModel::Row listed(const QString &id, const QString &email = {})
{
    AdminUsersListModel::Row r;
    r.id = id;
    r.email = email.isEmpty() ? id + QStringLiteral("@x") : email;
    return r;
}

QList<AdminUsersListModel::Row> listed(const QStringList &ids)
{
    QList<AdminUsersListModel::Row> out;
    for (const QString &id : ids)
        out.append(listed(id));
    return out;
}

QStringList ids(const AdminUsersListModel &m)
{
    QStringList out;
    for (const AdminUsersListModel::Row &r : m.rows())
        out.append(r.id);
    return out;
}

} // namespace

TEST(AdminUsersListModel, ChangesReachTheViewAsMovesInsertsAndRemovalsByAccount)
{
    struct Case
    {
        const char *name;
        QStringList from;
        QStringList to;
        int moved;
        int inserted;
        int removed;
    };
    const QList<Case> cases{
        {"re-sorted", {"a", "b", "c", "d"}, {"d", "c", "b", "a"}, 3, 0, 0},
        {"one moved", {"a", "b", "c", "d"}, {"b", "c", "a", "d"}, 2, 0, 0},
        {"filtered", {"a", "b", "c", "d"}, {"b", "d"}, 0, 0, 2},
        {"new and gone", {"a", "b", "c"}, {"x", "a", "c", "y"}, 0, 2, 1},
        {"swapped with a newcomer", {"a", "b", "c"}, {"c", "n", "a"}, 1, 1, 1},
        {"emptied", {"a", "b"}, {}, 0, 0, 1},
        {"an id listed twice, one copy gone", {"a", "b", "a"}, {"b", "a"}, 1, 0, 1},
        {"an id listed twice, both kept", {"a", "b", "a"}, {"a", "a"}, 0, 0, 1},
        {"an id listed twice, a copy added", {"a"}, {"a", "b", "a"}, 0, 2, 0},
        {"filled", {}, {"a", "b"}, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AdminUsersListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        m.setRows(listed(c.from));
        QSignalSpy moved(&m, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setRows(listed(c.to));
        EXPECT_EQ(ids(m), c.to);
        EXPECT_EQ(moved.count(), c.moved);
        EXPECT_EQ(inserted.count(), c.inserted);
        EXPECT_EQ(removed.count(), c.removed);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(changed.count(), 0); // the same rows, only placed elsewhere
    }
}

TEST(AdminUsersListModel, ChangedContentUpdatesOnlyItsRowAndAWholeReorderResetsOnce)
{
    AdminUsersListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setRows(listed(QStringList{"a", "b", "c"}));
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QList<AdminUsersListModel::Row> next = listed(QStringList{"a", "b", "c"});
    next[1].selected = true;
    m.setRows(next);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_TRUE(m.data(m.index(1), AdminUsersListModel::SelectedRole).toBool());

    // Random orders, long and short: the result always equals the list given.
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many.append(QString::number(i));
    QRandomGenerator random(7);
    for (int round = 0; round < 20; ++round) {
        QStringList order = many;
        for (qsizetype i = order.size() - 1; i > 0; --i)
            order.swapItemsAt(i, random.bounded(int(i + 1)));
        order = order.mid(0, random.bounded(1, 1000));
        if (round % 2)
            order = order.mid(0, 30); // short lists take the moves path
        m.setRows(listed(order));
        ASSERT_EQ(ids(m), order) << round;
    }
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QStringList reversed(many.rbegin(), many.rend());
    m.setRows(listed(many));
    m.setRows(listed(reversed));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(ids(m), reversed);
}

// --- Detail panel

TEST(AdminUserDetailModel, FactsStatusAndStripOfTheShownAccount)
{
    Page p;
    QJsonObject body = fourAccounts(p.f);
    QJsonArray perUser = body.value("analytics").toObject().value("perUser").toArray();
    // ada used Sarvel today, 29 days ago, 30 days ago (outside the strip) and today again.
    const auto dayText = [&](int back) { return p.f.clock.now().toTimeZone(p.f.zone).date().addDays(-back).toString(Qt::ISODate); };
    QJsonObject ada = perUser[0].toObject();
    ada.insert("activeDates", QJsonArray{dayText(0), dayText(29), dayText(30), dayText(0)});
    ada.insert("liveSessions", 2);
    ada.insert("sessions", 5);
    ada.insert("mfa", true);
    perUser[0] = ada;
    body.insert("analytics", QJsonObject{{"perUser", perUser}});
    p.reply(body);

    p.page.clickRow(QStringLiteral("a"));
    AdminUserDetailModel *d = p.page.detail();
    EXPECT_EQ(d->kind(), QStringLiteral("Email account"));
    QStringList labels, values;
    QList<int> tones;
    for (const QVariant &v : d->facts()) {
        labels.append(v.toMap().value("label").toString());
        values.append(v.toMap().value("value").toString());
        tones.append(v.toMap().value("tone").toInt());
    }
    EXPECT_EQ(labels,
              (QStringList{"Joined", "Last signed in", "Days used", "Build", "Signed-in computers", "Email confirmed",
                           "Two-factor", "Account ID"}));
    EXPECT_EQ(values[3], QStringLiteral("57 (live)"));
    EXPECT_EQ(tones[3], int(AdminTone::Tone::Teal));
    EXPECT_EQ(values[4], QStringLiteral("2 now \u00B7 5 total"));
    EXPECT_EQ(tones[6], int(AdminTone::Tone::Green));
    EXPECT_EQ(values[7], QStringLiteral("a\u2026"));
    EXPECT_TRUE(d->showsStatus());
    EXPECT_EQ(d->status(), QStringLiteral("Active"));
    EXPECT_EQ(d->statusTone(), AdminTone::Tone::White);
    const QVariantList strip = d->strip();
    ASSERT_EQ(strip.size(), 30);
    EXPECT_TRUE(strip.first().toBool());
    EXPECT_TRUE(strip.last().toBool());
    EXPECT_EQ(d->stripAccessibleName(), QStringLiteral("Used Sarvel on 2 of the last 30 days"));
    EXPECT_EQ(d->confirmTitle(), QStringLiteral("Ban ada@example.com?"));

    // An administrator: no status row, and the button does nothing.
    p.page.clickRow(QStringLiteral("d"));
    EXPECT_EQ(d->kind(), QStringLiteral("Admin account"));
    EXPECT_FALSE(d->showsStatus());
    EXPECT_EQ(d->facts().size(), 8);
    d->pressButton();
    EXPECT_FALSE(d->confirming());
    EXPECT_TRUE(p.bans.isEmpty());
}

TEST(AdminUserDetailModel, BanThroughThePageThenTheRefreshedSnapshotShowsIt)
{
    Page p;
    p.reply(fourAccounts(p.f));
    p.page.clickRow(QStringLiteral("b"));
    AdminUserDetailModel *d = p.page.detail();
    EXPECT_EQ(d->buttonLabel(), QStringLiteral("Ban account"));
    d->pressButton();
    EXPECT_TRUE(d->confirming());
    d->confirmBan();
    ASSERT_EQ(p.bans.size(), 1);
    EXPECT_EQ(p.bans[0].id, QStringLiteral("b"));
    EXPECT_TRUE(p.bans[0].banned);
    EXPECT_TRUE(d->working());
    EXPECT_EQ(d->buttonLabel(), QStringLiteral("Saving\u2026"));

    p.bans[0].done(std::nullopt);
    ASSERT_EQ(p.overviews.size(), 1); // the silent refresh
    QJsonObject banned = fourAccounts(p.f);
    QJsonArray users = banned.value("users").toArray();
    QJsonObject bob = users[1].toObject();
    bob.insert("banned", true);
    users[1] = bob;
    banned.insert("users", users);
    p.overviews.takeFirst()(200, banned);
    EXPECT_FALSE(d->working());
    EXPECT_EQ(d->status(), QStringLiteral("Banned"));
    EXPECT_EQ(d->statusTone(), AdminTone::Tone::Red);
    EXPECT_EQ(d->buttonLabel(), QStringLiteral("Unban account"));

    // Unban: at once, and a failure shows its text and enables the button again.
    d->pressButton();
    ASSERT_EQ(p.bans.size(), 2);
    EXPECT_FALSE(p.bans[1].banned);
    p.bans[1].done(QStringLiteral("Couldn't reach the server. Try again."));
    EXPECT_FALSE(d->working());
    EXPECT_EQ(d->banError(), QStringLiteral("Couldn't reach the server. Try again."));
    EXPECT_TRUE(p.overviews.isEmpty());
}

TEST(AdminUserDetailModel, AReplyForAClosedOrMovedPanelIsDropped)
{
    struct Case
    {
        const char *name;
        std::function<void(Page &)> leave;
        bool open;
    };
    const QList<Case> cases{
        {"closed", [](Page &p) { p.page.closeDetail(); }, false},
        {"another account", [](Page &p) { p.page.clickRow(QStringLiteral("c")); }, true},
        {"the row clicked again", [](Page &p) { p.page.clickRow(QStringLiteral("a")); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        p.reply(fourAccounts(p.f));
        p.page.clickRow(QStringLiteral("a"));
        AdminUserDetailModel *d = p.page.detail();
        d->pressButton();
        d->confirmBan();
        ASSERT_TRUE(d->working());
        c.leave(p);
        EXPECT_EQ(d->isOpen(), c.open);
        EXPECT_FALSE(d->working());

        // The failure of the earlier account's change says nothing here.
        p.bans[0].done(QStringLiteral("Couldn't change that account. Try again."));
        EXPECT_EQ(d->banError(), QString());
        EXPECT_FALSE(d->working());
        // An open panel offers its account's change again; a closed one keeps what it showed as
        // it fades out.
        EXPECT_EQ(d->buttonLabel(), c.open ? QStringLiteral("Ban account") : QStringLiteral("Saving\u2026"));
    }
}
