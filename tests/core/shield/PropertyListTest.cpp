#include "shield/BinaryPropertyList.h"
#include "shield/FocusModeManager.h"

#include <gtest/gtest.h>

#include <optional>

TEST(BinaryPropertyList, SmallDictionaryBytes)
{
    const QByteArray bytes = BinaryPropertyList::encode(QVariantMap{{"a", 1}});
    const QByteArray expected = QByteArray("bplist00") +
        QByteArray::fromHex("d10102"
                            "5161"
                            "1001"
                            "080b0d") +
        QByteArray::fromHex("000000000000"
                            "01"
                            "01"
                            "0000000000000003"
                            "0000000000000000"
                            "000000000000000f");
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

namespace {
// A property list made by hand: `objects` in order (1-byte references), then the offset table
// (offsets of `offsetSize` bytes) and the trailer.
QByteArray handMade(const QList<QByteArray> &objects, quint64 top = 0, int offsetSize = 1,
                    std::optional<quint64> count = std::nullopt, std::optional<quint64> table = std::nullopt)
{
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &o : objects) {
        offsets.append(quint64(out.size()));
        out += o;
    }
    const quint64 tableAt = quint64(out.size());
    for (quint64 o : offsets) {
        for (int i = offsetSize - 1; i >= 0; --i)
            out.append(char((o >> (8 * i)) & 0xff));
    }
    auto be = [&out](quint64 v) {
        for (int i = 7; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    out += QByteArray(6, '\0');
    out.append(char(offsetSize));
    out.append(char(1));
    be(count.value_or(quint64(objects.size())));
    be(top);
    be(table.value_or(tableAt));
    return out;
}
} // namespace

TEST(BinaryPropertyList, HostileFilesAreRefusedQuickly)
{
    // Each array holds the next one twice: read naively, 40 levels expand to 2^40 objects.
    QList<QByteArray> doubling;
    for (int i = 0; i < 40; ++i)
        doubling.append(QByteArray::fromHex("a2") + char(i + 1) + char(i + 1));
    doubling.append(QByteArray::fromHex("1001"));
    EXPECT_FALSE(BinaryPropertyList::decode(handMade(doubling)).isValid());

    // The same sharing within the nesting limit still decodes when it stays small.
    QList<QByteArray> shared;
    for (int i = 0; i < 8; ++i)
        shared.append(QByteArray::fromHex("a2") + char(i + 1) + char(i + 1));
    shared.append(QByteArray::fromHex("1001"));
    EXPECT_TRUE(BinaryPropertyList::decode(handMade(shared)).isValid());

    // An array that holds itself, and a dictionary whose value leads back to it.
    EXPECT_FALSE(BinaryPropertyList::decode(handMade({QByteArray::fromHex("a20000")})).isValid());
    EXPECT_FALSE(BinaryPropertyList::decode(
                     handMade({QByteArray::fromHex("d10102"), QByteArray::fromHex("5161"), QByteArray::fromHex("a100")}))
                     .isValid());

    // Offsets and counts made to wrap around: an object offset near the end of the signed range,
    // a count whose table size overflows, and a table offset beyond the file.
    EXPECT_FALSE(BinaryPropertyList::decode(
                     handMade({QByteArray::fromHex("1001")}, 0, 8).replace(10, 8, QByteArray::fromHex("7ffffffffffffffe")))
                     .isValid());
    EXPECT_FALSE(BinaryPropertyList::decode(handMade({QByteArray::fromHex("1001")}, 0, 8, 0x2000000000000001ULL)).isValid());
    EXPECT_FALSE(BinaryPropertyList::decode(handMade({QByteArray::fromHex("1001")}, 0, 1, 1, 0xfffffffffffffff0ULL)).isValid());
    // A string or array whose stated length runs past the end.
    EXPECT_FALSE(BinaryPropertyList::decode(handMade({QByteArray::fromHex("5f13ffffffffffffffff")})).isValid());
    EXPECT_FALSE(BinaryPropertyList::decode(handMade({QByteArray::fromHex("af137fffffffffffffff")})).isValid());
}

TEST(BinaryPropertyList, FuzzFindingsStayQuick)
{
    // A shortcut-shaped file the fuzzer found slow to read and write back.
    const QByteArray found = QByteArray::fromHex(
        "62706c6973743030d20102030d5f1a115746576f726b666c6f77416374696f6e735e5746576f726b666c6f774e616d"
        "65a104d2000500000000000000576f726b666c6f77416374696f6e4964656e7469666965725f101a5746576f726b66"
        "6c6f77416374696f6e506172616d6565725f7310741b69732e776f726b666c6f772e616374696f6e732e646e642e73"
        "6574d2090a0b0c55436f756e7457456e61626c65641003095f100f53617276656c20466f637573204f6e080d213032"
        "73003754718f949aa2a4a50000000000000101000000000000000e000000000000000000000000000000b7");
    const QVariant value = BinaryPropertyList::decode(found);
    if (value.isValid()) {
        const QByteArray again = BinaryPropertyList::encode(value);
        EXPECT_FALSE(again.isEmpty());
        EXPECT_EQ(BinaryPropertyList::decode(again), value);
    }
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
    EXPECT_EQ(
        offTop.value("WFWorkflowActions").toList().first().toMap().value("WFWorkflowActionParameters").toMap().value("Enabled").toLongLong(),
        0);
}
