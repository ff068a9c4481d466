/*
 * Checks the summary figures drawn from feedback entries and the star and detail texts of a single
 * entry. The first test builds a snapshot from JSON and flattens each figure to value/note, so one
 * comparison covers the whole list. The second calls the text helpers directly and needs no
 * snapshot.
 */
#include "AdminFixture.h"
#include "admin/AdminFeedback.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

QStringList texts(const QList<AdminFeedback::Figure> &figures)
{
    QStringList out;
    for (const AdminFeedback::Figure &f : figures)
        out.append(f.value + u'/' + f.note);
    return out;
}

} // namespace

TEST(AdminFeedback, FiguresOverEveryEntry)
{
    AdminFixture f;
    const QLocale before;
    // A German locale would write 1,7, so the expected 1.7 proves the figures ignore the default
    // locale. The default is process-wide, which is why the test puts it back at the end.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(texts(AdminFeedback::figures(f.data(QJsonObject()))),
              (QStringList{"0/from 0 people", QStringLiteral("\u2013/0 ratings"), "0/1 or 2 stars"}));
    // Ratings 1, 2 and 2 average 5/3, shown as 1.7. The two entries without a rating count as
    // feedback but stay out of that average.
    const AdminData d = f.data(QJsonObject{
        {"feedback",
         QJsonArray{QJsonObject{{"email", "a@x"}, {"rating", 1}}, QJsonObject{{"email", "A@x"}, {"rating", 2}},
                    QJsonObject{{"rating", 2}}, QJsonObject{{"message", "no rating"}}, QJsonObject{{"email", "a@x"}}}}});
    // Addresses compare exactly; entries without one are one person together.
    EXPECT_EQ(texts(AdminFeedback::figures(d)),
              (QStringList{"5/from 3 people", QStringLiteral("1.7 \u2605/3 ratings"), "3/1 or 2 stars"}));
    QLocale::setDefault(before);
}

TEST(AdminFeedback, StarsAndDetails)
{
    EXPECT_EQ(AdminFeedback::stars(4), QStringLiteral("\u2605\u2605\u2605\u2605\u2606"));
    // Ratings outside 0 to 5 are clamped for drawing, so the row is five stars wide for 7 and -3
    // too.
    EXPECT_EQ(AdminFeedback::stars(0), QStringLiteral("\u2606\u2606\u2606\u2606\u2606"));
    EXPECT_EQ(AdminFeedback::stars(7), QStringLiteral("\u2605\u2605\u2605\u2605\u2605"));
    EXPECT_EQ(AdminFeedback::stars(-3), QStringLiteral("\u2606\u2606\u2606\u2606\u2606"));
    EXPECT_EQ(AdminFeedback::starsLabel(7), QStringLiteral("7 out of 5 stars")); // the label keeps the rating

    AdminData::Feedback entry;
    EXPECT_EQ(AdminFeedback::details(entry), QString());
    entry.version = QStringLiteral("2.1 (57)");
    EXPECT_EQ(AdminFeedback::details(entry), QStringLiteral("2.1 (57)"));
    entry.date = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
    EXPECT_TRUE(AdminFeedback::details(entry).endsWith(QStringLiteral(" \u00B7 2.1 (57)")));
}
