#include "AdminFixture.h"
#include "admin/AdminSettings.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

TEST(AdminSettings, AdministratorsInReplyOrderWithTheirLastSignIn)
{
    AdminFixture f;
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const AdminData d = f.data(
        QJsonObject{{"users",
                     QJsonArray{QJsonObject{{"id", "b"}, {"email", "b@x"}}, QJsonObject{{"id", "plain"}, {"email", "p@x"}},
                                QJsonObject{{"id", "a"}, {"email", "a@x"}, {"lastSignInAt", f.iso(f.at(2 * 3600))}}}},
                    {"security", QJsonObject{{"admins", QJsonArray{"a", "b", "ghost"}}}}});
    QStringList lines;
    for (const AdminSettings::Line &l : AdminSettings::adminAccounts(d))
        lines.append(l.left + u'|' + l.right);
    EXPECT_EQ(lines, (QStringList{"b@x|last seen never", "a@x|last seen 2 hours ago"}));
    EXPECT_TRUE(AdminSettings::adminAccounts(f.data(QJsonObject())).isEmpty());
    EXPECT_EQ(AdminSettings::explanations().size(), 6);
    QLocale::setDefault(before);
}
