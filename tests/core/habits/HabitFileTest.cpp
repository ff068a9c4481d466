/*
 * Pins down the JSON form of the habits file, in both directions, through HabitStore::StoredFile
 * and Habit. The helpers build one well-formed habit and wrap a second, possibly broken one into a
 * whole file, so each failure case differs from a readable file in one place. Encoding is checked
 * by round trip and against the literal JSON. Decoding is lenient about unknown keys and odd
 * values but refuses the whole file when a required member is missing or has the wrong type.
 */
#include "HabitTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Upper case without braces is the form the file holds; the tests compare written ids with this
// text.
const char *kId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// A well-formed habit object; tests break one member at a time.
QJsonObject habitObject()
{
    // createdAt counts seconds from 2001-01-01 UTC. 789000000.25 is 9131 days and 81600.25
    // seconds, which gives 2026-01-01 22:40:00.25 UTC.
    return QJsonDocument::fromJson(R"({
        "id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "name": "Read", "symbol": "book", "category": "Academics",
        "schedule": {"daily": {}}, "autoTrack": {"manual": {}},
        "completions": ["2026-01-05", "2026-01-06"],
        "createdAt": 789000000.25, "archived": false
    })")
        .object();
}

QJsonObject featuresObject()
{
    return {{"today", true}, {"history", false}, {"autoTracking", true}, {"reminders", false}, {"hasOnboarded", true}};
}

// The habit under test goes second, after a good one, so error paths name habits[1] and a decoder
// that looked only at the first habit would be caught.
QByteArray fileWith(const QJsonValue &habit, const QJsonValue &features = featuresObject())
{
    QJsonObject root{{"habits", QJsonArray{habitObject(), habit}}};
    // An undefined value means the features key is left out altogether, which is different from
    // writing null.
    if (!features.isUndefined())
        root.insert("features", features);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Every optional is set and several values are awkward on purpose: non-ASCII text in the name,
// weekdays out of order, a completion that is no date, and a creation time with milliseconds.
// Anything that sorted, validated or rounded them would break the round trip.
Habit fullHabit()
{
    Habit h;
    h.id = QUuid::fromString(QLatin1String(kId));
    h.name = QStringLiteral("Read «Dune»");
    h.symbol = QStringLiteral("book.fill");
    h.category = QStringLiteral("Academics");
    h.schedule = Habit::Schedule::weekdays({5, 1, 3});
    h.autoTrack = Habit::AutoTrack::focusSession(45);
    h.reminderHour = 20;
    h.reminderMinute = 5;
    h.completions = {dayKey(2026, 1, 5), dayKey(2026, 1, 2), QStringLiteral("not-a-day")};
    h.createdAt = QDateTime(QDate(2025, 12, 1), QTime(8, 30, 15, 125));
    h.archived = true;
    h.goalAmount = 20;
    h.goalUnit = QStringLiteral("pages");
    h.progress = QMap<QString, int>{{dayKey(2026, 1, 5), 20}, {dayKey(2026, 1, 4), 7}};
    return h;
}

} // namespace

TEST(HabitFile, RoundTripGivesEqualRecords)
{
    Habit plain;
    plain.name = QStringLiteral("Walk");
    plain.schedule = Habit::Schedule::timesPerWeek(3);
    plain.autoTrack = Habit::AutoTrack::socialUnder(30);
    plain.createdAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    HabitStore::StoredFile file;
    file.features.history = false;
    file.features.reminders = false;
    file.features.hasOnboarded = true;
    // Between them the two habits cover optionals that are set and unset, and a different schedule
    // and tracking rule each.
    file.habits = {fullHabit(), plain};

    const auto back = HabitStore::StoredFile::decode(file.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->features, file.features);
    ASSERT_EQ(back->habits.size(), 2);
    EXPECT_EQ(back->habits[0], fullHabit());
    EXPECT_EQ(back->habits[1], plain);
    EXPECT_EQ(back->habits[0].createdAt, fullHabit().createdAt);
}

TEST(HabitFile, WritesTheExactShape)
{
    HabitStore::StoredFile file{HabitFeatures(), {fullHabit()}};
    const QByteArray bytes = file.encode();
    // JSON escapes a line break inside a string, so a raw one could come only from indented
    // output.
    EXPECT_FALSE(bytes.contains('\n')) << "compact output";

    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.value("features").toObject(),
              (QJsonObject{{"today", true}, {"history", true}, {"autoTracking", true}, {"reminders", true}, {"hasOnboarded", false}}));
    const QJsonObject h = root.value("habits").toArray().at(0).toObject();
    EXPECT_EQ(h.value("id").toString(), QLatin1String(kId));
    // A schedule or tracking rule is an object whose single key names the alternative. An unnamed
    // value sits under "_0", a named one under its own name such as minMinutes, and the days keep
    // the order 5, 1, 3.
    EXPECT_EQ(h.value("schedule").toObject(), (QJsonObject{{"weekdays", QJsonObject{{"_0", QJsonArray{5, 1, 3}}}}}));
    EXPECT_EQ(h.value("autoTrack").toObject(), (QJsonObject{{"focusSession", QJsonObject{{"minMinutes", 45}}}}));
    EXPECT_EQ(h.value("reminderHour").toInt(), 20);
    EXPECT_EQ(h.value("goalUnit").toString(), "pages");
    EXPECT_EQ(h.value("progress").toObject(), (QJsonObject{{"2026-01-05", 20}, {"2026-01-04", 7}}));
    // 2025-12-01 08:30:15.125 in Berlin (UTC+1) is 786267015.125 s after 2001-01-01 UTC.
    EXPECT_DOUBLE_EQ(h.value("createdAt").toDouble(), 786267015.125);
    // Comparing whole JSON values makes sure a real boolean is written; a number 1 would not
    // match.
    EXPECT_EQ(h.value("archived"), QJsonValue(true));

    Habit bare;
    // The id is given in lower case with braces, so the check below shows that writing normalises
    // it.
    bare.id = QUuid::fromString(QLatin1String("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    const QJsonObject b = bare.toJson();
    EXPECT_EQ(b.value("id").toString(), QLatin1String(kId)) << "upper-case, no braces";
    // Optionals that are not set are left out of the object, not written as null.
    for (const char *absent : {"reminderHour", "reminderMinute", "goalAmount", "goalUnit", "progress"})
        EXPECT_FALSE(b.contains(absent)) << absent;
    // An alternative without values still carries an empty object, and the decoder relies on that:
    // "daily": true is refused in DecodeFailures.
    EXPECT_EQ(b.value("schedule").toObject(), (QJsonObject{{"daily", QJsonObject()}}));
    EXPECT_EQ(b.value("autoTrack").toObject(), (QJsonObject{{"manual", QJsonObject()}}));
    EXPECT_EQ(b.value("completions").toArray(), QJsonArray());
    EXPECT_EQ((Habit::AutoTrack::socialUnder(30).toJson()), (QJsonObject{{"socialUnder", QJsonObject{{"minutes", 30}}}}));
    EXPECT_EQ((Habit::Schedule::timesPerWeek(3).toJson()), (QJsonObject{{"timesPerWeek", QJsonObject{{"_0", 3}}}}));
}

TEST(HabitFile, ReadsOptionalsAndLenientParts)
{
    QJsonObject o = habitObject();
    o.insert("id", QString::fromLatin1(kId).toLower());
    // For an optional member null reads the same as a missing key. A required member has no such
    // leniency: a null archived fails to decode.
    o.insert("reminderHour", QJsonValue::Null);
    o.insert("goalAmount", QJsonValue::Null);
    o.insert("unknown", 5);
    o.insert("completions", QJsonArray{"2026-01-05", "2026-01-05", "9999-99-99"});
    // Just the known alternatives are counted, so the extra key "every" does not make this two
    // choices, and extra content inside "daily" is ignored.
    o.insert("schedule", QJsonObject{{"daily", QJsonObject{{"extra", 1}}}, {"every", true}});
    o.insert("progress", QJsonObject());
    o.insert("createdAt", 100); // a whole number is a date too
    const auto h = Habit::fromJson(o, "h");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->id, QUuid::fromString(QLatin1String(kId)));
    EXPECT_FALSE(h->reminderHour);
    EXPECT_FALSE(h->goalAmount);
    EXPECT_FALSE(h->goalUnit);
    EXPECT_EQ(h->schedule, Habit::Schedule::daily());
    EXPECT_EQ(h->completions, (QSet<QString>{"2026-01-05", "9999-99-99"})) << "duplicates collapse, nothing validated";
    ASSERT_TRUE(h->progress);
    EXPECT_TRUE(h->progress->isEmpty());

    Habit withoutProgress = *h;
    // The copy differs from the original in this one field, so the inequality can come only from
    // empty against absent.
    withoutProgress.progress.reset();
    EXPECT_NE(withoutProgress, *h) << "an empty progress map differs from none";

    // Values outside their sensible ranges are kept as they are.
    o.insert("schedule", QJsonObject{{"weekdays", QJsonObject{{"_0", QJsonArray{0, 9, -3}}}}});
    o.insert("goalAmount", -4);
    const auto odd = Habit::fromJson(o, "h");
    ASSERT_TRUE(odd);
    // Neither the range nor the order of the days is corrected on reading; code that uses them has
    // to cope with such numbers.
    EXPECT_EQ(odd->schedule.days, (QList<int>{0, 9, -3}));
    EXPECT_EQ(odd->goalAmount, -4);
}

TEST(HabitFile, EqualityFollowsEveryField)
{
    const Habit a = fullHabit();
    Habit b = a;
    EXPECT_EQ(a, b);
    b.schedule = Habit::Schedule::weekdays({1, 3, 5});
    EXPECT_NE(a, b) << "weekday lists compare in order";
    // Going back to an equal copy before each change keeps every inequality down to a single
    // field.
    b = a;
    // One millisecond is enough, so creation times are not compared by whole seconds.
    b.createdAt = a.createdAt.addMSecs(1);
    EXPECT_NE(a, b);
    b = a;
    b.goalUnit.reset();
    EXPECT_NE(a, b);
    EXPECT_EQ(Habit::Schedule::weekdays({3, 1}) == Habit::Schedule::weekdays({1, 3}), false);
    EXPECT_EQ(Habit::AutoTrack::focusSession(30), Habit::AutoTrack::focusSession(30));
    EXPECT_NE(Habit::AutoTrack::focusSession(30), Habit::AutoTrack::socialUnder(30));
}

// Any break of the form anywhere makes the whole file unreadable.
TEST(HabitFile, DecodeFailures)
{
    // The message for a tagged object that does not have exactly one known alternative: two known
    // keys, none at all, or just an unknown one.
    const QString tagged = QStringLiteral("Invalid number of keys found, expected one.");
    const auto without = [](const char *key) {
        QJsonObject o = habitObject();
        o.remove(key);
        return o;
    };
    // Inserting replaces the value of an existing key, so the object stays well formed apart from
    // this member.
    const auto with = [](const char *key, const QJsonValue &v) {
        QJsonObject o = habitObject();
        o.insert(key, v);
        return o;
    };
    QJsonObject noOnboarded = featuresObject();
    noOnboarded.remove("hasOnboarded");

    // An empty description means that any non-empty error text will do; the exact wording is
    // checked for the tagged cases alone.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString description; // checked when given
    };
    const QList<Case> cases = {
        {"not JSON", "{\"features\":", {}},
        {"top level array", "[]", {}},
        {"no features", fileWith(habitObject(), QJsonValue::Undefined), {}},
        {"features lacks hasOnboarded", fileWith(habitObject(), noOnboarded), {}},
        {"feature as number",
         fileWith(habitObject(),
                  QJsonObject{{"today", 1}, {"history", true}, {"autoTracking", true}, {"reminders", true}, {"hasOnboarded", true}}),
         {}},
        {"habits missing",
         R"({"features":{"today":true,"history":true,"autoTracking":true,"reminders":true,"hasOnboarded":true}})",
         {}},
        {"no archived", fileWith(without("archived")), {}},
        {"no completions", fileWith(without("completions")), {}},
        {"archived null", fileWith(with("archived", QJsonValue::Null)), {}},
        {"name as number", fileWith(with("name", 3)), {}},
        {"id not a UUID", fileWith(with("id", "0F8FAD5B-D9CB-469F-A165")), {}},
        {"id with braces", fileWith(with("id", "{0F8FAD5B-D9CB-469F-A165-70867728950E}")), {}},
        {"createdAt as text", fileWith(with("createdAt", "2026-01-05")), {}},
        {"reminderHour fraction", fileWith(with("reminderHour", 7.5)), {}},
        {"reminderMinute as text", fileWith(with("reminderMinute", "30")), {}},
        {"completion not text", fileWith(with("completions", QJsonArray{1})), {}},
        {"progress value text", fileWith(with("progress", QJsonObject{{"2026-01-05", "3"}})), {}},
        {"daily and weekdays",
         fileWith(with("schedule", QJsonObject{{"daily", QJsonObject()}, {"weekdays", QJsonObject{{"_0", QJsonArray()}}}})), tagged},
        {"empty schedule", fileWith(with("schedule", QJsonObject())), tagged},
        {"unknown alternative only", fileWith(with("autoTrack", QJsonObject{{"sometimes", QJsonObject()}})), tagged},
        {"daily is true", fileWith(with("schedule", QJsonObject{{"daily", true}})), {}},
        {"weekdays without _0", fileWith(with("schedule", QJsonObject{{"weekdays", QJsonObject()}})), {}},
        {"focusSession without minMinutes",
         fileWith(with("autoTrack", QJsonObject{{"focusSession", QJsonObject{{"minutes", 3}}}})),
         {}},
        {"schedule as text", fileWith(with("schedule", "daily")), {}},
    };
    // Each case gets a new error object, so text left over from an earlier failure cannot satisfy
    // the check.
    for (const Case &c : cases) {
        HabitDecodingError error;
        EXPECT_FALSE(HabitStore::StoredFile::decode(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.description.isEmpty()) << c.what;
        if (!c.description.isEmpty()) {
            EXPECT_EQ(error.description, c.description) << c.what;
        }
    }

    HabitDecodingError error;
    EXPECT_FALSE(HabitStore::StoredFile::decode(fileWith(with("schedule", QJsonObject())), &error));
    // The path counts habits from zero, and fileWith() puts the tested one second, hence index 1.
    EXPECT_EQ(error.path, "habits[1].schedule");
    // This is the control for the whole table: with nothing broken the same helper gives a
    // readable file, so the failures above come from the changed member.
    EXPECT_TRUE(HabitStore::StoredFile::decode(fileWith(habitObject()))) << "the well-formed file reads";
}
