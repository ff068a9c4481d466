#include "TestEnvironment.h"

#include "foundation/JsonFile.h"
#include "foundation/Preferences.h"
#include "foundation/ReferenceDate.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

class PreferencesTest : public SarvelTest {};

TEST_F(PreferencesTest, KeepsTypesAcrossAReload)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    prefs()->setValue("flag", true);
    prefs()->setValue("text", QStringLiteral("true"));
    prefs()->setValue("number", 42);
    prefs()->setValue("date", when);
    prefs()->setValue("bytes", QByteArray("\x00\x01{raw}", 7));
    prefs()->setValue("list", QStringList{"a", "b"});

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
    QFile f(prefs()->path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto o = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(o.value("d").toObject().value("$date").toDouble(), 86400.0);
}

TEST_F(PreferencesTest, RemoveAndChangeSignals)
{
    QSignalSpy spy(prefs(), &Preferences::valueChanged);
    prefs()->setValue("k", 1);
    prefs()->setValue("k", 1.0); // same stored value: no change
    prefs()->remove("k");
    prefs()->remove("k");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(prefs()->contains("k"));
    EXPECT_FALSE(Preferences(prefs()->path()).contains("k"));
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideNotOverwritten)
{
    prefs()->setValue("keep", 1);
    QFile f(prefs()->path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{ not json");
    f.close();

    Preferences damaged(prefs()->path());
    EXPECT_FALSE(damaged.contains("keep"));
    QFile aside(prefs()->path() + ".unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
    damaged.setValue("fresh", true);
    EXPECT_TRUE(Preferences(prefs()->path()).boolValue("fresh"));
}

TEST_F(PreferencesTest, TextBooleansAndFallbacks)
{
    struct Case { QVariant stored; bool fallback; bool expected; };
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
        prefs()->remove("b");
        if (c.stored.isValid())
            prefs()->setValue("b", c.stored);
        EXPECT_EQ(prefs()->boolValue("b", c.fallback), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(JsonFileTest, AtomicWriteAndSetAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nested/folder/file.json");
    QString error;
    ASSERT_TRUE(JsonFile::writeAtomically(path, "{\"a\":1}", &error)) << error.toStdString();
    EXPECT_EQ(JsonFile::read(path).bytes, QByteArray("{\"a\":1}"));
    EXPECT_EQ(JsonFile::read(dir.filePath("missing.json")).status, JsonFile::ReadStatus::Missing);

    const QString aside = JsonFile::setAsideUnreadable(path);
    EXPECT_EQ(aside, path + ".unreadable");
    EXPECT_EQ(JsonFile::read(path).status, JsonFile::ReadStatus::Missing);
    EXPECT_EQ(JsonFile::read(aside).bytes, QByteArray("{\"a\":1}"));
    EXPECT_TRUE(JsonFile::setAsideUnreadable(path).isEmpty());
    EXPECT_FALSE(JsonFile::writeAtomically(QString(), "x"));
}

TEST(ReferenceDateTest, EpochIs2001Utc)
{
    EXPECT_EQ(ReferenceDate::toSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    EXPECT_EQ(ReferenceDate::toSeconds(QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1), Qt::UTC)), 86401.0);
    EXPECT_EQ(ReferenceDate::fromSeconds(-1.5).toUTC(), QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), Qt::UTC));
}
