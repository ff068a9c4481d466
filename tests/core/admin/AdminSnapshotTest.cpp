#include "AdminFixture.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(AdminSnapshot, BuiltOncePerReplyAndReadManyTimes)
{
    AdminFixture f;
    std::function<void(int, QJsonObject)> pending;
    AdminManager admin([&](bool, std::function<void(int, QJsonObject)> done) { pending = std::move(done); });
    AdminSnapshot snapshot(&admin, &f.clock, QStringLiteral("sarvel.test"), f.zone);
    QSignalSpy changed(&snapshot, &AdminSnapshot::changed);
    EXPECT_FALSE(snapshot.hasReply());
    EXPECT_FALSE(snapshot.data().databaseOK); // the empty reply's defaults

    const QJsonObject reply{{"users", QJsonArray{QJsonObject{{"id", "a"}}}}};
    admin.refresh(true);
    pending(200, reply);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(snapshot.hasReply());
    const quint64 generation = snapshot.generation();
    const AdminData::User *first = &snapshot.data().users.first();
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_EQ(&snapshot.data().users.first(), first); // the same records on every read

    // The same reply again, and a failed refresh: nothing to rebuild.
    admin.refresh(true);
    pending(200, reply);
    admin.refresh(true);
    pending(500, {});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(snapshot.generation(), generation);

    // Activation empties the reply: the snapshot follows.
    admin.activateAccount();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(snapshot.hasReply());
    EXPECT_TRUE(snapshot.data().users.isEmpty());
}
