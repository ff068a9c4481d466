#include "ScopedTimeZone.h"
#include "TestEnvironment.h"
#include "foundation/TypedTime.h"
#include "notes/ReminderEditorModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);
const QLocale kUK(QLocale::English, QLocale::UnitedKingdom);
const QLocale kGermany(QLocale::German, QLocale::Germany);

// The fields speak the computer's language: American English here.
class ReminderFieldsTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(kUS);
        ReminderDraft d;
        d.hasDate = true;
        d.hasTime = true;
        d.date = QDateTime(QDate(2026, 3, 6), QTime(14, 30));
        editor.setDraft(d);
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        SarvelTest::TearDown();
    }
    QLocale m_locale;
    ScopedTimeZone zone{"America/New_York"};
    ReminderEditorModel editor{nullptr};
};

// A day typed in the locale's short form (year in full or in two digits) or year first; anything
// that names no real day is refused.
TEST(ReminderFields, TypedDays)
{
    const struct
    {
        QLocale locale;
        const char *text;
        QDate day; // invalid: refused
    } cases[] = {
        {kUS, "3/8/2026", {2026, 3, 8}},
        {kUS, " 03/08/26 ", {2026, 3, 8}},
        {kUS, "12-31-2026", {2026, 12, 31}},
        {kUS, "2026-03-08", {2026, 3, 8}},
        {kUK, "8/3/2026", {2026, 3, 8}},
        {kGermany, "8.3.26", {2026, 3, 8}},
        {kGermany, "29.02.2028", {2028, 2, 29}},
        {kGermany, "29.02.2027", {}},
        {kUS, "2/30/2026", {}},
        {kUS, "13/1/2026", {}},
        {kUS, "3/8/202", {}},
        {kUS, "3/8", {}},
        {kUS, "March 8, 2026", {}},
        {kUS, "3/8/2026 x", {}},
        {kUS, "", {}},
        {kUS, "1/1/1800", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.locale.name().toStdString());
        const auto day = ReminderEditorModel::parseDay(QString::fromUtf8(c.text), c.locale);
        if (c.day.isValid()) {
            ASSERT_TRUE(day.has_value());
            EXPECT_EQ(*day, c.day);
        } else {
            EXPECT_FALSE(day.has_value());
        }
    }
    // What a field shows it reads back.
    for (const QLocale &l : {kUS, kUK, kGermany})
        EXPECT_EQ(ReminderEditorModel::parseDay(l.toString(QDate(2031, 11, 4), ReminderEditorModel::dayFormat(l)), l),
                  QDate(2031, 11, 4))
            << l.name().toStdString();
}

// A time of day in 24 hours or with a morning or afternoon mark, with or without its minutes.
TEST(ReminderFields, TypedTimes)
{
    const struct
    {
        QLocale locale;
        const char *text;
        QTime time; // invalid: refused
    } cases[] = {
        {kUS, "14:30", {14, 30}},
        {kUS, "2:30 PM", {14, 30}},
        {kUS, "2:30pm", {14, 30}},
        {kUS, "2 p.m.", {14, 0}},
        {kUS, "12am", {0, 0}},
        {kUS, "12:15 pm", {12, 15}},
        {kUS, "9", {9, 0}},
        {kUS, "930", {9, 30}},
        {kUS, "1430", {14, 30}},
        {kUS, "7.05", {7, 5}},
        {kGermany, "14.30", {14, 30}},
        {kGermany, "0:00", {0, 0}},
        {kUS, "24:00", {}},
        {kUS, "12:60", {}},
        {kUS, "13pm", {}},
        {kUS, "0am", {}},
        {kUS, "noon", {}},
        {kUS, "14:3", {}},
        {kUS, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.locale.name().toStdString());
        const auto time = TypedTime::parse(QString::fromUtf8(c.text), c.locale);
        if (c.time.isValid()) {
            ASSERT_TRUE(time.has_value());
            EXPECT_EQ(*time, c.time);
        } else {
            EXPECT_FALSE(time.has_value());
        }
    }
    for (const QLocale &l : {kUS, kUK, kGermany, QLocale::c()})
        EXPECT_EQ(TypedTime::parse(TypedTime::text(QTime(17, 5), l), l), QTime(17, 5)) << l.name().toStdString();
}

// A time field shows hours and minutes only, in every language: the C locale's own short time
// has seconds ("22:00:00").
TEST(ReminderFields, TimesShowHoursAndMinutesOnly)
{
    const struct
    {
        QLocale locale;
        const char *shown;
    } cases[] = {
        {QLocale::c(), "22:00"},
        {kUS, "10:00\u202fPM"},
        {kGermany, "22:00"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "22.00"},
    };
    for (const auto &c : cases) {
        const QString shown = TypedTime::text(QTime(22, 0, 59), c.locale);
        // Qt 6.4's CLDR data may or may not put a narrow space before the mark.
        EXPECT_EQ(QString(shown).replace(QChar(0x202f), QLatin1Char(' ')),
                  QString::fromUtf8(c.shown).replace(QChar(0x202f), QLatin1Char(' ')))
            << c.locale.name().toStdString();
    }
    for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString shown = TypedTime::text(QTime(22, 7, 59), l);
        EXPECT_FALSE(shown.contains(l.toString(59))) << l.name().toStdString() << " " << shown.toStdString();
        EXPECT_TRUE(shown.contains(l.toString(7))) << l.name().toStdString();
    }

    // The editor's field in the C locale.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    ReminderEditorModel editor{nullptr};
    ReminderDraft d;
    d.hasDate = d.hasTime = true;
    d.date = QDateTime(QDate(2026, 3, 6), QTime(22, 0));
    editor.setDraft(d);
    EXPECT_EQ(editor.timeFieldText(), "22:00");
    QLocale::setDefault(before);
}

// A typed day keeps the time and a typed time keeps the day; a text naming nothing changes
// nothing. A month ahead is one entry, not thirty presses.
TEST_F(ReminderFieldsTest, TypingMovesOnlyItsOwnPart)
{
    EXPECT_EQ(editor.dayFieldText(), "3/6/2026");
    EXPECT_EQ(editor.weekdayText(), "Fri");
    EXPECT_TRUE(editor.enterDay("4/6/2026"));
    EXPECT_EQ(editor.draft().date, QDateTime(QDate(2026, 4, 6), QTime(14, 30)));
    EXPECT_TRUE(editor.enterTime("9:05 am"));
    EXPECT_EQ(editor.draft().date, QDateTime(QDate(2026, 4, 6), QTime(9, 5)));
    EXPECT_EQ(editor.timeFieldText(), "9:05 AM");
    const ReminderDraft before = editor.draft();
    EXPECT_FALSE(editor.enterDay("4/31/2026"));
    EXPECT_FALSE(editor.enterTime("25:00"));
    EXPECT_EQ(editor.draft(), before);
}

// Up and Down step the part under the cursor, round the clock within the day; a time in the hour
// the clocks skip reads with the offset before the jump (02:30 is 03:30), and stepping back
// passes over that hour.
TEST_F(ReminderFieldsTest, StepsAndTheSkippedHour)
{
    editor.stepTime(0, 1); // the cursor in the hour
    EXPECT_EQ(editor.draft().date.time(), QTime(15, 30));
    editor.stepTime(5, -1); // in the minutes: "3:30 PM"
    EXPECT_EQ(editor.draft().date.time(), QTime(15, 29));
    EXPECT_TRUE(editor.enterTime("11:59 pm"));
    editor.stepTime(0, 1);
    EXPECT_EQ(editor.draft().date, QDateTime(QDate(2026, 3, 6), QTime(0, 59)));

    // 8 March: 02:00 to 03:00 does not exist in New York.
    EXPECT_TRUE(editor.enterDay("3/8/2026"));
    EXPECT_TRUE(editor.enterTime("2:30"));
    EXPECT_EQ(editor.draft().date.time(), QTime(3, 30));
    EXPECT_EQ(editor.timeFieldText(), "3:30 AM");
    editor.stepTime(0, -1);
    EXPECT_EQ(editor.draft().date.time(), QTime(1, 30));
    editor.stepTime(0, 1);
    EXPECT_EQ(editor.draft().date.time(), QTime(3, 30));
    EXPECT_TRUE(editor.draft().date.isValid());
}

// A time typed for the night the clocks skip it is due at 3:30 that night only: another day takes
// the time as typed, by a step of the day or a typed day; a draft set afresh brings its own.
TEST_F(ReminderFieldsTest, ATimeTheClocksSkipIsKeptForAnotherDay)
{
    EXPECT_TRUE(editor.enterDay("3/8/2026"));
    EXPECT_TRUE(editor.enterTime("2:30 am"));
    EXPECT_EQ(editor.timeFieldText(), "3:30 AM");
    const struct
    {
        const char *move;
        std::function<void()> step;
        QDateTime due;
    } moves[] = {
        {"a day on", [&] { editor.stepDay(1); }, QDateTime(QDate(2026, 3, 9), QTime(2, 30))},
        {"a day back", [&] { editor.stepDay(-1); }, QDateTime(QDate(2026, 3, 8), QTime(3, 30))},
        {"a typed day", [&] { EXPECT_TRUE(editor.enterDay("3/10/2026")); }, QDateTime(QDate(2026, 3, 10), QTime(2, 30))},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.move);
        m.step();
        EXPECT_EQ(editor.draft().date, m.due);
    }

    ReminderDraft other = editor.draft();
    other.date = QDateTime(QDate(2026, 3, 8), QTime(3, 30));
    editor.setDraft(other);
    editor.stepDay(1);
    EXPECT_EQ(editor.draft().date, QDateTime(QDate(2026, 3, 9), QTime(3, 30)));
}

} // namespace
