/*
 * Checks how the assignment picker narrows, describes and selects assignments. Filtering, the
 * empty messages and the subtitles are tested as static functions on fixed values, with the
 * subtitles coming from SessionSetupModel. The last test lets a picker model follow a Canvas
 * source, then changes the source, hover, query and loading flag in turn, so its later checks
 * depend on the earlier steps.
 */
#include "SetupFixture.h"

#include "setup/AssignmentPickerModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

using Card = SessionSetupModel;

// Reduces a list to its titles in order, so a comparison covers the order as well as the members
// and a failure prints readable text.
QStringList titles(const QList<CanvasAssignment> &list)
{
    QStringList out;
    for (const CanvasAssignment &a : list)
        out << a.title;
    return out;
}

TEST_F(SetupTest, PickerFilterCases)
{
    // No course name repeats a word of its title, so "bio" can reach "Lab report" through
    // "Biology" alone.
    const QList<CanvasAssignment> all = {
        assignment("1", "Essay Draft", "History"),
        assignment("2", QString::fromUtf8("R\u00e9sum\u00e9 review"), "Careers"),
        assignment("3", "Lab report", "Biology"),
        assignment("4", "Problem set", "Maths"),
    };
    struct Case
    {
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {"   ", {"Essay Draft", QString::fromUtf8("R\u00e9sum\u00e9 review"), "Lab report", "Problem set"}},
        {"  essay ", {"Essay Draft"}},
        {"ESSAY", {"Essay Draft"}},
        {"resume", {}}, // accents count
        {QString::fromUtf8("Re\u0301sume\u0301"), {QString::fromUtf8("R\u00e9sum\u00e9 review")}}, // decomposed
        {QString::fromUtf8("R\u00c9SUM\u00c9"), {QString::fromUtf8("R\u00e9sum\u00e9 review")}},
        {"bio", {"Lab report"}}, // the course only
        {"zzz", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(titles(AssignmentPickerModel::filtered(all, c.query)), c.expected);
    }
}

TEST_F(SetupTest, PickerEmptyMessages)
{
    // Loading comes first, even with a query typed. Otherwise the second flag decides between a
    // query without a match and a list with nothing in it. The query is quoted as typed, with its
    // outer blanks.
    EXPECT_EQ(AssignmentPickerModel::emptyMessage(true, true, "x"), "Loading your assignments\u2026");
    EXPECT_EQ(AssignmentPickerModel::emptyMessage(false, true, " essay  "), QString::fromUtf8("No assignments match “ essay  ”."));
    EXPECT_EQ(AssignmentPickerModel::emptyMessage(false, false, "x"),
              "No upcoming assignments. Switch to My Own Goal to type one instead.");
}

TEST_F(SetupTest, SubtitlesUnderAFixedLocaleAndZone)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QTimeZone berlin("Europe/Berlin");
    // 22:30 UTC is 23:30 in Berlin, an hour ahead in early March, and 7:30 on the fifth in Tokyo,
    // nine hours ahead.
    const QDateTime due(QDate(2026, 3, 4), QTime(22, 30), Qt::UTC);
    const QString line = Card::subtitle(assignment("1", "T", "Bio", due), us, berlin);
    EXPECT_TRUE(line.startsWith(QString::fromUtf8("Bio · Due Mar 4, 2026, 11:30"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith("PM")) << line.toStdString();
    // The next day in Tokyo.
    EXPECT_TRUE(Card::subtitle(assignment("1", "T", "", due), us, QTimeZone("Asia/Tokyo")).startsWith("Due Mar 5, 2026, 7:30"));
    const QString german = Card::subtitle(assignment("1", "T", "", due), QLocale(QLocale::German, QLocale::Germany), berlin);
    // The check stops after the month's first letter, so a full and a shortened month name both
    // pass.
    EXPECT_TRUE(german.startsWith("Due 4. M")) << german.toStdString();
    EXPECT_TRUE(german.endsWith("23:30")) << german.toStdString();
    EXPECT_EQ(Card::subtitle(assignment("1", "T")), "");
    // The dot between course and due date appears when both are there; a course alone stands
    // without it.
    EXPECT_EQ(Card::subtitle(assignment("1", "T", "Maths")), "Maths");
}

TEST_F(SetupTest, PickerModelFollowsTheSourceAndKeepsSelectionById)
{
    Canvas *c = linkedCanvas();
    c->setAssignments({assignment("1", "Essay"), assignment("2", "Lab")});
    AssignmentPickerModel model;
    // In Fatal mode the tester aborts the run as soon as the model breaks the rules for rows and
    // signals, so changes to the source below are checked beyond the explicit expectations.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.follow(c);
    model.setSelectedID("2");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.index(1).data(AssignmentPickerModel::IsSelectedRole).toBool());
    // Assignment "2" moves from row 1 to row 0; a selection kept by row would now mark "Quiz".
    c->setAssignments({assignment("2", "Lab"), assignment("3", "Quiz")}); // a fresh copy
    EXPECT_TRUE(model.index(0).data(AssignmentPickerModel::IsSelectedRole).toBool());

    model.hoverEntered("2");
    model.hoverEntered("3");
    model.hoverLeft("2"); // leaving late never clears the next row
    EXPECT_TRUE(model.index(1).data(AssignmentPickerModel::IsHoveredRole).toBool());
    model.hoverLeft("3");
    EXPECT_FALSE(model.index(1).data(AssignmentPickerModel::IsHoveredRole).toBool());

    EXPECT_EQ(model.submit(), "2");
    model.setQuery("quiz");
    // Submitting picks from the rows that the query leaves: "3" here although "2" was selected,
    // and an empty id once nothing matches.
    EXPECT_EQ(model.submit(), "3");
    model.setQuery("nothing");
    EXPECT_EQ(model.submit(), "");
    EXPECT_EQ(model.emptyMessage(), QString::fromUtf8("No assignments match “nothing”."));
    c->setLoading(true);
    EXPECT_EQ(model.emptyMessage(), "Loading your assignments\u2026");
}

} // namespace
