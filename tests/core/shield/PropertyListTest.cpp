#include "shield/BinaryPropertyList.h"
#include "shield/FocusModeManager.h"

#include <gtest/gtest.h>

TEST(BinaryPropertyList, SmallDictionaryBytes)
{
    const QByteArray bytes = BinaryPropertyList::encode(QVariantMap{{"a", 1}});
    const QByteArray expected = QByteArray("bplist00")
        + QByteArray::fromHex("d10102" "5161" "1001" "080b0d")
        + QByteArray::fromHex("000000000000" "01" "01" "0000000000000003" "0000000000000000" "000000000000000f");
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(BinaryPropertyList, RoundTripsTheSupportedTypes)
{
    const QVariantMap value{
        {"ascii", "Do Not Disturb"},
        {"unicode", QString::fromUtf8("Fokus – über")},
        {"long", QString(40, QLatin1Char('x'))},
        {"small", qint64(0)},
        {"big", qint64(4282601983LL)},
        {"huge", qint64(1) << 40},
        {"negative", qint64(-5)},
        {"flag", true},
        {"empty", QVariantList()},
        {"many", QVariantList{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, "a"}},
        {"nested", QVariantMap{{"k", QVariantList{QVariantMap{{"deep", "yes"}}}}}},
    };
    const QVariant back = BinaryPropertyList::decode(BinaryPropertyList::encode(value));
    ASSERT_TRUE(back.isValid());
    const QVariantMap m = back.toMap();
    EXPECT_EQ(m.value("unicode").toString(), QString::fromUtf8("Fokus – über"));
    EXPECT_EQ(m.value("big").toLongLong(), 4282601983LL);
    EXPECT_EQ(m.value("huge").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(m.value("negative").toLongLong(), -5);
    EXPECT_EQ(m.value("flag").typeId(), QMetaType::Bool);
    EXPECT_EQ(m.value("many").toList().size(), 17);
    EXPECT_EQ(m.value("long").toString().size(), 40);
    EXPECT_EQ(m.value("nested").toMap().value("k").toList().value(0).toMap().value("deep").toString(), "yes");

    QString error;
    EXPECT_TRUE(BinaryPropertyList::encode(QVariantMap{{"d", 1.5}}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(BinaryPropertyList, DamagedInputDoesNotDecode)
{
    const QByteArray good = BinaryPropertyList::encode(FocusModeManager::shortcutDictionary(true));
    for (const QByteArray &bad : {QByteArray(), QByteArray("bplist00"), good.left(good.size() - 1),
                                  QByteArray("xplist00") + good.mid(8), good.left(40) + good.right(32)})
        EXPECT_FALSE(BinaryPropertyList::decode(bad).isValid()) << bad.toHex().constData();
    // An offset table pointing outside the file.
    QByteArray wild = good;
    wild[wild.size() - 1] = char(0xff);
    EXPECT_FALSE(BinaryPropertyList::decode(wild).isValid());
}

TEST(ShortcutFile, OnAndOffDifferOnlyInTheIntegerEnabled)
{
    const QByteArray on = FocusModeManager::shortcutData(true);
    const QByteArray off = FocusModeManager::shortcutData(false);
    ASSERT_TRUE(on.startsWith("bplist00"));
    ASSERT_EQ(on.size(), off.size());
    int differing = 0;
    for (int i = 0; i < on.size(); ++i)
        differing += on[i] != off[i] ? 1 : 0;
    EXPECT_EQ(differing, 1);

    const QVariantMap top = BinaryPropertyList::decode(on).toMap();
    EXPECT_EQ(top.size(), 8);
    EXPECT_EQ(top.value("WFWorkflowClientVersion"), QVariant("2607.0.2"));
    EXPECT_EQ(top.value("WFWorkflowMinimumClientVersion").typeId(), QMetaType::LongLong);
    EXPECT_EQ(top.value("WFWorkflowMinimumClientVersion").toLongLong(), 900);
    EXPECT_EQ(top.value("WFWorkflowMinimumClientVersionString"), QVariant("900"));
    EXPECT_EQ(top.value("WFWorkflowIcon").toMap().value("WFWorkflowIconStartColor").toLongLong(), 0xFF4351FFLL);
    EXPECT_EQ(top.value("WFWorkflowIcon").toMap().value("WFWorkflowIconGlyphNumber").toLongLong(), 0xE877);
    for (const char *empty : {"WFWorkflowImportQuestions", "WFWorkflowTypes", "WFWorkflowInputContentItemClasses"})
        EXPECT_EQ(top.value(empty), QVariant(QVariantList())) << empty;
    const QVariantList actions = top.value("WFWorkflowActions").toList();
    ASSERT_EQ(actions.size(), 1);
    const QVariantMap action = actions.first().toMap();
    EXPECT_EQ(action.value("WFWorkflowActionIdentifier"), QVariant("is.workflow.actions.dnd.set"));
    const QVariantMap params = action.value("WFWorkflowActionParameters").toMap();
    EXPECT_EQ(params.value("Enabled").typeId(), QMetaType::LongLong); // an integer, never a Boolean
    EXPECT_EQ(params.value("Enabled").toLongLong(), 1);
    EXPECT_EQ(params.value("AssertionType"), QVariant("Turned Off"));
    EXPECT_EQ(params.value("FocusModes").toMap(),
              (QVariantMap{{"Identifier", "com.apple.donotdisturb.mode.default"}, {"DisplayString", "Do Not Disturb"}}));

    QVariantMap offTop = BinaryPropertyList::decode(off).toMap();
    EXPECT_EQ(offTop.value("WFWorkflowActions").toList().first().toMap().value("WFWorkflowActionParameters").toMap().value("Enabled").toLongLong(), 0);
}
