/*
 * Exercises the stored preferences from the outside: values set through one Preferences object
 * must come back, with their types, from a second one opened on the same path. Changes are
 * gathered in memory and reach the disk on flush, when the event loop runs or when the object is
 * destroyed, so a test has to cause one of these before it looks at the file. Other tests cover
 * the file and date helpers: atomic writes, setting unreadable files aside, clearing stale
 * temporaries, and converting dates to and from seconds since 2001.
 */
#include "TestEnvironment.h"

#include "foundation/JsonFile.h"
#include "platform/AtomicFile.h"
#include "foundation/Preferences.h"
#include "foundation/ReferenceDate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// Adds nothing to SarvelTest; it gives these tests a suite name of their own while they use the
// fixture's prefs() and root().
class PreferencesTest : public SarvelTest
{};

TEST_F(PreferencesTest, KeepsTypesAcrossAReload)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    prefs()->setValue("flag", true);
    // Text that reads like a Boolean must stay text, which catches a store that guesses types when
    // it loads.
    prefs()->setValue("text", QStringLiteral("true"));
    prefs()->setValue("number", 42);
    prefs()->setValue("date", when);
    // The length of 7 has to be given because the data starts with a zero byte; taken as a plain C
    // string it would be empty.
    prefs()->setValue("bytes", QByteArray("\x00\x01{raw}", 7));
    prefs()->setValue("list", QStringList{"a", "b"});
    prefs()->flush();

    // A second object on the same path has to read the file, so the values below come from disk
    // and not from the memory of prefs().
    Preferences again(prefs()->path());
    EXPECT_EQ(again.value("flag").typeId(), QMetaType::Bool);
    EXPECT_EQ(again.value("text").typeId(), QMetaType::QString);
    EXPECT_TRUE(again.boolValue("flag"));
    EXPECT_EQ(again.stringValue("text"), "true");
    EXPECT_EQ(again.intValue("number"), 42);
    EXPECT_EQ(again.dateValue("date"), when);
    EXPECT_EQ(again.dataValue("bytes"), QByteArray("\x00\x01{raw}", 7));
    EXPECT_EQ(again.stringListValue("list"), (QStringList{"a", "b"}));
    // A Boolean is not bytes and text is not a date.
    EXPECT_TRUE(again.dataValue("flag").isEmpty());
    EXPECT_FALSE(again.dateValue("text").isValid());
}

TEST_F(PreferencesTest, DatesAreStoredAsSecondsSince2001)
{
    prefs()->setValue("d", ReferenceDate::fromSeconds(86400));
    prefs()->flush();
    QFile f(prefs()->path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto o = QJsonDocument::fromJson(f.readAll()).object();
    // A date is written as an object with the key $date, here holding 86400 for one day after the
    // epoch, which keeps it distinct from a plain number.
    EXPECT_EQ(o.value("d").toObject().value("$date").toDouble(), 86400.0);
}

TEST_F(PreferencesTest, ABurstOfChangesIsWrittenOnceWhenTheEventLoopRuns)
{
    const QString path = prefs()->path();
    for (int i = 0; i < 20; ++i)
        prefs()->setValue(QString("k%1").arg(i), i);
    // The removal joins the same pending write: twenty keys less k0 leave the 19 counted below.
    prefs()->remove("k0");
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written key by key";
    // The pending write runs from the event loop, so the file appears only once this call has
    // handled the queued events.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::exists(path));
    Preferences again(path);
    EXPECT_EQ(again.keys().size(), 19);
    EXPECT_EQ(again.intValue("k19"), 19);

    // What is still pending when the store goes away is written, not lost.
    {
        Preferences other(QDir(root()).filePath("other.json"));
        other.setValue("last", true);
    }
    EXPECT_TRUE(Preferences(QDir(root()).filePath("other.json")).boolValue("last"));
}

TEST_F(PreferencesTest, RemoveAndChangeSignals)
{
    QSignalSpy spy(prefs(), &Preferences::valueChanged);
    prefs()->setValue("k", 1);
    prefs()->setValue("k", 1.0); // same stored value: no change
    prefs()->remove("k");
    prefs()->remove("k");
    // The two signals are from the first setValue and the first remove; removing a key that is
    // already gone stays silent.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(prefs()->contains("k"));
    prefs()->flush();
    EXPECT_FALSE(Preferences(prefs()->path()).contains("k"));
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideNotOverwritten)
{
    prefs()->setValue("keep", 1);
    prefs()->flush();
    QFile f(prefs()->path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{ not json");
    f.close();

    // Opening the damaged file moves its bytes to a copy ending in ".unreadable" and starts with
    // no values. That leaves the path free, so the later flush can't destroy what the user had.
    Preferences damaged(prefs()->path());
    EXPECT_FALSE(damaged.contains("keep"));
    QFile aside(prefs()->path() + ".unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
    damaged.setValue("fresh", true);
    damaged.flush();
    EXPECT_TRUE(Preferences(prefs()->path()).boolValue("fresh"));
}

TEST_F(PreferencesTest, TextBooleansAndFallbacks)
{
    struct Case
    {
        QVariant stored;
        bool fallback;
        bool expected;
    };
    // Where a stored value must win, the fallback is its opposite, so a reader that merely
    // returned the fallback would fail. "maybe" is no Boolean word and gives the fallback; a
    // number is true unless it is zero.
    const Case cases[] = {
        {QVariant(), true, true},
        {QVariant(), false, false},
        {QStringLiteral("YES"), false, true},
        {QStringLiteral("0"), true, false},
        {QStringLiteral("maybe"), true, true},
        {0.0, true, false},
        {2.0, false, true},
    };
    for (const auto &c : cases) {
        // The rows share one key, so the value of the row before has to go first. An invalid
        // QVariant then stands for a key that isn't stored.
        prefs()->remove("b");
        if (c.stored.isValid())
            prefs()->setValue("b", c.stored);
        EXPECT_EQ(prefs()->boolValue("b", c.fallback), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(JsonFileTest, AtomicWriteAndSetAside)
{
    QTemporaryDir dir;
    // Neither folder exists yet, so the write has to create both before the file.
    const QString path = dir.filePath("nested/folder/file.json");
    QString error;
    ASSERT_TRUE(AtomicFile::write(path, "{\"a\":1}", &error)) << error.toStdString();
    EXPECT_EQ(JsonFile::read(path).bytes, QByteArray("{\"a\":1}"));
    EXPECT_EQ(JsonFile::read(dir.filePath("missing.json")).status, JsonFile::ReadStatus::Missing);

    const QString aside = JsonFile::setAsideUnreadable(path);
    EXPECT_EQ(aside, path + ".unreadable");
    EXPECT_EQ(JsonFile::read(path).status, JsonFile::ReadStatus::Missing);
    EXPECT_EQ(JsonFile::read(aside).bytes, QByteArray("{\"a\":1}"));
    // The first call moved the file away, so there is nothing left to set aside and the returned
    // name is empty.
    EXPECT_TRUE(JsonFile::setAsideUnreadable(path).isEmpty());
    EXPECT_FALSE(AtomicFile::write(QString(), "x"));
}

TEST_F(PreferencesTest, EveryUnreadableCopyIsKeptAndTheEraseRemovesThemAll)
{
    const QDir dir(root());
    const QString path = dir.filePath("stats-x.json");
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second"), QByteArray("third")}) {
        ASSERT_TRUE(AtomicFile::write(path, bytes));
        JsonFile::setAsideUnreadable(path);
    }
    const QStringList copies = JsonFile::unreadableCopies(path);
    // A name that is taken gets a number, counting from 2, so no earlier copy is overwritten and
    // the list runs from oldest to newest. The assertion also protects the indexes used below.
    ASSERT_EQ(copies, (QStringList{path + ".unreadable", path + ".unreadable.2", path + ".unreadable.3"}));
    EXPECT_EQ(JsonFile::read(copies[0]).bytes, "first");
    EXPECT_EQ(JsonFile::read(copies[2]).bytes, "third");

    ASSERT_TRUE(AtomicFile::write(path, "now"));
    JsonFile::removeWithUnreadableCopies(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(JsonFile::unreadableCopies(path).isEmpty());
}

TEST_F(PreferencesTest, StaleTemporaryFilesOfOurNamesAreRemoved)
{
    const QDir dir(root());
    // A failed ASSERT_TRUE in here leaves the lambda, not the test around it.
    auto make = [&](const QString &name, int ageSeconds) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
        // The bytes must be on disk before the time is set; written later, on closing, they would
        // move the modification time back to now.
        f.flush();
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    // A leftover shows by two things together: six letters or digits after a .json name, and
    // enough age. At 120 seconds a file goes and at 5 it stays, so the age limit lies between the
    // two. The suffix "unreadable" has ten letters and is kept however old it is.
    make("stats-x.json.aB3dE9", 3600); // left by a save killed half-way
    make("preferences.json.Zz0000", 120); // likewise
    make("notes-x.json.qwErty", 5); // a save of this process, still going
    make("notes-x.json", 3600); // the data itself
    make("notes-x.json.unreadable", 3600); // set aside for the user
    make("notes-x.json.unreadable.2", 3600);
    make("photo.jpg.aB3dE9", 3600); // not one of ours

    EXPECT_EQ(JsonFile::removeStaleTemporaries(root()), 2);
    const QStringList left = dir.entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left,
              (QStringList{"notes-x.json", "notes-x.json.qwErty", "notes-x.json.unreadable", "notes-x.json.unreadable.2",
                           "photo.jpg.aB3dE9"}));
    // QDir takes an empty path as the current folder, so an empty argument has to be turned away
    // before anything there is removed.
    EXPECT_EQ(JsonFile::removeStaleTemporaries(QString()), 0);
}

TEST_F(PreferencesTest, NumbersThatAreNoNumbersGiveTheFallback)
{
    prefs()->setValue("nan", QStringLiteral("nan"));
    prefs()->setValue("inf", QStringLiteral("-inf"));
    prefs()->setValue("ok", QStringLiteral("12"));
    EXPECT_EQ(prefs()->intValue("nan", 7), 7);
    EXPECT_EQ(prefs()->doubleValue("nan", 7.5), 7.5);
    EXPECT_EQ(prefs()->doubleValue("inf", 7.5), 7.5);
    // Infinity is where the two readers differ: doubleValue gives the fallback, while intValue
    // clamps to the smallest qint64. NaN gives the fallback in both.
    EXPECT_EQ(prefs()->intValue("inf", 7), std::numeric_limits<qint64>::min());
    EXPECT_EQ(prefs()->intValue("ok", 7), 12);
}

TEST_F(PreferencesTest, AFileWithADateNoCalendarHoldsIsSetAside)
{
    const QString path = prefs()->path();
    for (const QByteArray &bytes :
         {QByteArray(R"({"a":true,"when":{"$date":1e16}})"), QByteArray(R"({"a":true,"list":[{"$date":-9e15}]})")}) {
        SCOPED_TRACE(bytes.constData());
        ASSERT_TRUE(AtomicFile::write(path, bytes));
        Preferences reread(path);
        // One impossible date, at the top level or inside a list, rejects the whole file, so the
        // sound value beside it isn't loaded either.
        EXPECT_FALSE(reread.contains("a"));
        EXPECT_FALSE(QFile::exists(path));
        // The copy from the first round is still there in the second, so the bytes just written
        // are in the last copy of the list.
        EXPECT_EQ(JsonFile::read(JsonFile::unreadableCopies(path).last()).bytes, bytes);
    }
    // The largest date that is still a date stays one.
    ASSERT_TRUE(AtomicFile::write(path, R"({"when":{"$date":252423993599}})"));
    Preferences reread(path);
    EXPECT_EQ(reread.dateValue("when").toUTC(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
}

TEST(ReferenceDateTest, OnlyFiniteSecondsWithinTheYearsOneTo9999AreDates)
{
    struct Case
    {
        double seconds;
        bool date;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both ends are tested to the second. 252423993599 is the last second of 9999 and -63113904000
    // the first of year 1 (730485 days of 86400 seconds before 2001); one second further out is
    // refused.
    for (const Case &c : {Case{0, true}, Case{-63113904000.0, true}, Case{252423993599.0, true}, Case{252423993600.0, false},
                          Case{-63113904001.0, false}, Case{9.3e15, false}, Case{-9.3e15, false}, Case{1e300, false},
                          Case{nan, false}, Case{inf, false}, Case{-inf, false}}) {
        EXPECT_EQ(ReferenceDate::checkedFromSeconds(c.seconds).has_value(), c.date) << c.seconds;
    }
    // Values the program computed are held to the same years rather than wrapping round.
    EXPECT_EQ(ReferenceDate::fromSeconds(1e16).toUTC().date(), QDate(9999, 12, 31));
    // fromSeconds clamps to the nearest end of the range where checkedFromSeconds gives no value.
    // NaN has no nearest end, so it yields an invalid date.
    EXPECT_EQ(ReferenceDate::fromSeconds(-1e16).toUTC().date(), QDate(1, 1, 1));
    EXPECT_FALSE(ReferenceDate::fromSeconds(nan).isValid());
}

TEST(ReferenceDateTest, EpochIs2001Utc)
{
    EXPECT_EQ(ReferenceDate::toSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    EXPECT_EQ(ReferenceDate::toSeconds(QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1), Qt::UTC)), 86401.0);
    // Negative seconds count back from the epoch and keep their fraction: 1.5 seconds before
    // midnight is 23:59:58.500 on the day before.
    EXPECT_EQ(ReferenceDate::fromSeconds(-1.5).toUTC(), QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), Qt::UTC));
}
