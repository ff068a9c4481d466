/*
 * Checks the list of workspace apps a student can edit: how it is decoded, stored, limited and
 * filled with defaults. Most tests build a lineup on the test's preferences, and activateAccount()
 * brings the stored value in, since construction alone leaves the defaults in place. Edits are
 * then compared in memory and in the stored bytes, with signal counts showing whether an edit was
 * taken or refused. Later tests feed in installed apps, through defaultsFor() or a scanner
 * answered by hand, to see which defaults a computer gets.
 */
#include "TestEnvironment.h"

#include "StandInServices.h"
#include "foundation/DesktopIdAliases.h"
#include "setup/WorkspaceLineup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Entry = WorkspaceLineup::Entry;

InstalledApp app(const QString &id, const QString &name, const QString &path = QStringLiteral("/usr/share/applications/x.desktop"))
{
    InstalledApp a;
    a.bundleID = id;
    a.name = name;
    a.url = QUrl::fromLocalFile(path);
    return a;
}

class LineupTest : public SarvelTest
{
protected:
    void store(const QByteArray &json) { prefs()->setValue(WorkspaceLineup::key(*standInAccount()), json); }
    QByteArray stored() const { return prefs()->dataValue(WorkspaceLineup::key(*standInAccount())); }
    QStringList names(const WorkspaceLineup &l) const
    {
        QStringList out;
        for (const Entry &e : l.apps())
            out << e.name;
        return out;
    }
};

TEST_F(LineupTest, ConstructionHoldsTheDefaultsAndReadsNothing)
{
    // A valid value with one entry is stored first, so a constructor that read the preferences
    // would show "Only" in place of the six defaults.
    store("[{\"name\":\"Only\",\"tileName\":\"Only\"}]");
    WorkspaceLineup lineup(prefs(), standInAccount());
    EXPECT_EQ(lineup.apps(), WorkspaceLineup::defaults());
    EXPECT_EQ(names(lineup), (QStringList{"Google Chrome", "Safari", "Comet", "Xcode", "Cursor", "VS Code"}));
    EXPECT_FALSE(lineup.isEditorPresented());
}

// Each stored value with what the lineup becomes; the stored bytes are never touched by a load.
TEST_F(LineupTest, DecodingTable)
{
    struct Case
    {
        const char *label;
        QByteArray json;
        QStringList expected;
    };
    const QStringList defaults{"Google Chrome", "Safari", "Comet", "Xcode", "Cursor", "VS Code"};
    QByteArray nine = "[";
    QStringList nineNames;
    for (int i = 0; i < 9; ++i) {
        // The first arg() fills %1 with the separator and the second fills all three %2 at once.
        // For i = 0 there is no comma and the entry is A0 with id0; for i = 1 it is a comma
        // followed by A1 with id1.
        nine += QStringLiteral("%1{\"name\":\"A%2\",\"tileName\":\"A%2\",\"bundleID\":\"id%2\"}").arg(i ? "," : "").arg(i).toUtf8();
        nineNames << QStringLiteral("A%1").arg(i);
    }
    nine += "]";
    // Decoding is all or nothing: one entry without a tileName, or with a number where a text
    // belongs, gives up the whole list, so the good entry A in the second case is lost too. An
    // empty array also means the defaults. Nine entries load in full, because the limit of seven
    // applies to adding and not to loading.
    const Case cases[] = {
        {"empty array", "[]", defaults},
        {"no tileName", "[{\"name\":\"A\",\"tileName\":\"A\"},{\"name\":\"B\"}]", defaults},
        {"null brand and extra keys", "[{\"name\":\"A\",\"tileName\":\"a\",\"brand\":null,\"colour\":3}]", {"A"}},
        {"nine entries", nine, nineNames},
        {"not an array", "{\"name\":\"A\",\"tileName\":\"A\"}", defaults},
        {"not JSON", "[{", defaults},
        {"wrong type", "[{\"name\":\"A\",\"tileName\":\"A\",\"appPath\":5}]", defaults},
        {"number for a name", "[{\"name\":1,\"tileName\":\"A\"}]", defaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        store(c.json);
        WorkspaceLineup lineup(prefs(), standInAccount());
        lineup.activateAccount();
        EXPECT_EQ(names(lineup), c.expected);
        // The bytes must stay as they were even when they could not be decoded and the defaults
        // are shown instead.
        EXPECT_EQ(stored(), c.json);
    }
}

TEST_F(LineupTest, NullBrandLoadsAbsentAndExtraKeysGoAtTheNextSave)
{
    store("[{\"name\":\"A\",\"tileName\":\"a\",\"brand\":null,\"colour\":3},{\"name\":\"B\",\"tileName\":\"b\"}]");
    WorkspaceLineup lineup(prefs(), standInAccount());
    lineup.activateAccount();
    ASSERT_EQ(lineup.apps().size(), 2);
    EXPECT_FALSE(lineup.apps()[0].brand.has_value());
    // A load does not write, so an edit is needed to force a save; taking out B leaves A as the
    // one entry to inspect.
    lineup.remove(lineup.apps()[1]);
    const QJsonArray saved = QJsonDocument::fromJson(stored()).array();
    ASSERT_EQ(saved.size(), 1);
    // A brand that was null is left out of the saved object, not written back as null, and the
    // unknown key colour is gone.
    EXPECT_EQ(saved[0].toObject().keys(), (QStringList{"name", "tileName"}));
}

TEST_F(LineupTest, ActivationAlwaysNotifiesOnce)
{
    WorkspaceLineup lineup(prefs(), standInAccount());
    QSignalSpy spy(&lineup, &WorkspaceLineup::appsChanged);
    lineup.activateAccount();
    store("garbage");
    lineup.activateAccount();
    // One signal for each activation, although both end with the same defaults: the first finds
    // nothing stored and the second finds bytes that do not decode. Listeners can rely on the
    // signal as the sign that an activation took place.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(LineupTest, DefaultsEncodeWithOnlyTheirSetFields)
{
    const QJsonArray array = QJsonDocument::fromJson(WorkspaceLineup::encode(WorkspaceLineup::defaults())).array();
    ASSERT_EQ(array.size(), 6);
    QStringList safariKeys = array[1].toObject().keys();
    safariKeys.sort();
    // Safari has neither a symbol nor a path, so those keys must be missing altogether. Decoding
    // reads a missing key as an absent field, which is what lets the round trip below compare
    // equal.
    EXPECT_EQ(safariKeys, (QStringList{"brand", "bundleID", "name", "tileName"}));
    EXPECT_EQ(array[3].toObject().value("symbol").toString(), "hammer.fill");
    EXPECT_EQ(WorkspaceLineup::decode(WorkspaceLineup::encode(WorkspaceLineup::defaults())), WorkspaceLineup::defaults());
}

TEST_F(LineupTest, AddingUpToSevenAndNoKnownApp)
{
    WorkspaceLineup lineup(prefs(), standInAccount());
    lineup.activateAccount();
    // The six defaults leave room for exactly one more. The new entry takes its tile name from the
    // app's name and its path from the app's local file URL.
    lineup.add(app("org.gnome.Gedit", "Text Editor", "/usr/share/applications/org.gnome.Gedit.desktop"));
    ASSERT_EQ(lineup.apps().size(), 7);
    const Entry added = lineup.apps().last();
    EXPECT_EQ(added.name, "Text Editor");
    EXPECT_EQ(added.tileName, "Text Editor");
    EXPECT_EQ(added.bundleID, QString("org.gnome.Gedit"));
    EXPECT_EQ(added.appPath, QString("/usr/share/applications/org.gnome.Gedit.desktop"));
    EXPECT_FALSE(added.brand || added.symbol);
    EXPECT_EQ(WorkspaceLineup::decode(stored()), lineup.apps());

    // Refused without a signal of failure to the caller; the size staying at 7 is the only trace
    // checked here.
    lineup.add(app("org.other", "Other")); // the 8th
    EXPECT_EQ(lineup.apps().size(), 7);
}

TEST_F(LineupTest, KnownIdsAreRefusedAlsoThroughAnAlias)
{
    WorkspaceLineup lineup(prefs(), standInAccount());
    QSignalSpy spy(&lineup, &WorkspaceLineup::appsChanged);
    // Identity goes by the id after aliases are resolved, not by the name: "code" and
    // "com.visualstudio.code" both become com.microsoft.VSCode, which the defaults hold already. A
    // refused add must neither notify nor save.
    for (const char *id : {"com.google.Chrome", "google-chrome", "code", "com.visualstudio.code", "cursor"}) {
        SCOPED_TRACE(id);
        const InstalledApp a = app(id, "Some other name");
        EXPECT_TRUE(lineup.contains(a));
        lineup.add(a);
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(stored().isNull());
    // The counterpart: a name equal to a default's does not make a foreign id known.
    EXPECT_FALSE(lineup.contains(app("org.gnome.Nautilus", "Google Chrome")));
}

TEST_F(LineupTest, ReaddingADefaultAppendsTheDefaultEntry)
{
    for (const auto &[id, name] : {std::pair{"com.apple.Safari", "Safari"}, std::pair{"google-chrome", "Google Chrome"}}) {
        SCOPED_TRACE(id);
        WorkspaceLineup lineup(prefs(), standInAccount());
        const Entry original = *std::find_if(WorkspaceLineup::defaults().begin(), WorkspaceLineup::defaults().end(),
                                             [&](const Entry &e) { return e.name == QLatin1String(name); });
        lineup.remove(original);
        ASSERT_EQ(lineup.apps().size(), 5);
        // The installed name and path are deliberately different from the default's. The id alone,
        // through its alias where needed, must bring back the original entry, at the end of the
        // list and without a path.
        lineup.add(app(id, QStringLiteral("Installed name"), "/opt/x.desktop"));
        ASSERT_EQ(lineup.apps().size(), 6);
        EXPECT_EQ(lineup.apps().last(), original);
        EXPECT_FALSE(lineup.apps().last().appPath.has_value());
    }
}

TEST_F(LineupTest, SameNameDifferentIdsBothGoIn)
{
    WorkspaceLineup lineup(prefs(), standInAccount());
    // Taking out VS Code leaves five, so both additions fit under the limit: 5 + 2 = 7. With all
    // six defaults in place the second would be refused for lack of room, whatever its name.
    lineup.remove(WorkspaceLineup::defaults()[5]);
    lineup.add(app("one", "Notes"));
    lineup.add(app("two", "Notes"));
    EXPECT_EQ(lineup.apps().size(), 7);
}

TEST_F(LineupTest, RemovingKeepsTheLastAndTakesEveryEqualEntry)
{
    store("[{\"name\":\"A\",\"tileName\":\"A\"},{\"name\":\"B\",\"tileName\":\"B\"},{\"name\":\"A\",\"tileName\":\"A\"}]");
    WorkspaceLineup lineup(prefs(), standInAccount());
    lineup.activateAccount();
    // The two A entries are equal in all fields, so one removal takes both and leaves B.
    lineup.remove(lineup.apps()[0]);
    EXPECT_EQ(names(lineup), QStringList{"B"});

    const QByteArray before = stored();
    QSignalSpy spy(&lineup, &WorkspaceLineup::appsChanged);
    // Removing B would empty the lineup, so the call does nothing at all: no change, no signal and
    // no write.
    lineup.remove(lineup.apps()[0]);
    EXPECT_EQ(names(lineup), QStringList{"B"});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(stored(), before);
}

TEST_F(LineupTest, RemovingAnAbsentEntryStillStores)
{
    WorkspaceLineup lineup(prefs(), standInAccount());
    Entry stranger{"Nope", "Nope", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // No entry matches, yet the lineup is written. From then on the account has a stored value
    // equal to the defaults, where before it had none.
    lineup.remove(stranger);
    EXPECT_EQ(lineup.apps(), WorkspaceLineup::defaults());
    EXPECT_EQ(WorkspaceLineup::decode(stored()), WorkspaceLineup::defaults());
}

// The path is part of equality, and an absent path differs from one that is set. As remove() takes
// out equal entries, apps that differ only in their path can be removed one by one.
TEST_F(LineupTest, EntriesDifferingInPathAreDifferent)
{
    Entry a{"X", "X", QString("x"), std::nullopt, std::nullopt, QString("/a")};
    Entry b = a;
    b.appPath = QString("/b");
    EXPECT_FALSE(a == b);
    Entry c = a;
    c.appPath = std::nullopt;
    EXPECT_FALSE(a == c);
}

// The same visible name can be spelled with one code point, U+00E9, or with an e followed by the
// combining accent U+0301. QString compares them as different, so Entry has to compose its texts
// before comparing, and qHash must do the same or equal entries would land apart in a hash.
TEST_F(LineupTest, TextsCompareAndHashComposed)
{
    Entry composed{QString::fromUtf8("Caf\u00e9"), "C", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    Entry decomposed = composed;
    decomposed.name = QString::fromUtf8("Cafe\u0301");
    EXPECT_NE(composed.name, decomposed.name);
    EXPECT_TRUE(composed == decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    Entry withBrand = composed;
    // A brand that is present but empty is not the same as no brand, for equality and for the hash
    // alike.
    withBrand.brand = QString();
    EXPECT_FALSE(composed == withBrand);
    EXPECT_NE(qHash(composed), qHash(withBrand));
}

TEST_F(LineupTest, ResetThenActivateGivesTheDefaults)
{
    WorkspaceLineup lineup(prefs(), standInAccount());
    lineup.add(app("org.x", "X"));
    ASSERT_FALSE(stored().isNull());
    // Reset removes the stored value instead of saving the defaults, so the next activation finds
    // nothing to load.
    lineup.reset();
    EXPECT_TRUE(stored().isNull());
    lineup.activateAccount();
    EXPECT_EQ(lineup.apps(), WorkspaceLineup::defaults());
}

TEST_F(LineupTest, KeysFollowTheAccountScope)
{
    EXPECT_EQ(WorkspaceLineup::key(*standInAccount()), "workspace.lineup");
    WorkspaceLineup lineup(prefs(), standInAccount());
    lineup.add(app("org.x", "X"));
    // The underscore is dropped from the user ID and the hyphen kept, so "ab_c-1" gives the suffix
    // "-abc-1". Changing the ID does not reload the lineup; that takes the activation below.
    standInAccount()->setUserID(QStringLiteral("ab_c-1"));
    EXPECT_EQ(WorkspaceLineup::key(*standInAccount()), "workspace.lineup-abc-1");
    lineup.activateAccount(); // the unscoped value is neither read nor moved
    EXPECT_EQ(lineup.apps(), WorkspaceLineup::defaults());
    EXPECT_FALSE(prefs()->dataValue("workspace.lineup").isNull());
}

TEST_F(LineupTest, EditorFlag)
{
    WorkspaceLineup lineup(prefs(), standInAccount());
    QSignalSpy spy(&lineup, &WorkspaceLineup::isEditorPresentedChanged);
    lineup.presentEditor();
    EXPECT_TRUE(lineup.isEditorPresented());
    // An activation in between must leave the open editor alone, so the two signals counted are
    // those of presenting and dismissing.
    lineup.activateAccount();
    EXPECT_TRUE(lineup.isEditorPresented());
    lineup.dismissEditor();
    EXPECT_FALSE(lineup.isEditorPresented());
    EXPECT_EQ(spy.count(), 2);
}

// An id without an alias comes back unchanged, and a canonical id maps to itself, so canonical()
// can be applied more than once. Two empty ids are not the same app, which keeps apps without an
// id from matching one another.
TEST(DesktopIdAliasesTest, MapsDesktopIdsOntoTheDefaults)
{
    EXPECT_EQ(DesktopIdAliases::canonical("google-chrome"), "com.google.Chrome");
    EXPECT_EQ(DesktopIdAliases::canonical("com.google.Chrome"), "com.google.Chrome");
    EXPECT_EQ(DesktopIdAliases::canonical("code"), "com.microsoft.VSCode");
    EXPECT_EQ(DesktopIdAliases::canonical("com.visualstudio.code"), "com.microsoft.VSCode");
    EXPECT_EQ(DesktopIdAliases::canonical("cursor"), "com.todesktop.230313mzl4w4u92");
    EXPECT_EQ(DesktopIdAliases::canonical("org.gnome.Nautilus"), "org.gnome.Nautilus");
    EXPECT_TRUE(DesktopIdAliases::sameApp("code", "com.visualstudio.code"));
    EXPECT_FALSE(DesktopIdAliases::sameApp("", ""));
    EXPECT_FALSE(DesktopIdAliases::sameApp("code", "cursor"));
}

TEST_F(LineupTest, EqualDuplicatesAreNeverAllRemoved)
{
    store("[{\"name\":\"A\",\"tileName\":\"A\",\"bundleID\":\"a\"},{\"name\":\"A\",\"tileName\":\"A\",\"bundleID\":\"a\"}]");
    WorkspaceLineup lineup(prefs(), standInAccount());
    lineup.activateAccount();
    const QByteArray before = stored();
    QSignalSpy spy(&lineup, &WorkspaceLineup::appsChanged);
    // Both entries equal the one given, so removing them would leave nothing. The rule is judged
    // on what would remain, not on the current size of 2, and the call is refused as a whole.
    lineup.remove(lineup.apps()[0]);
    EXPECT_EQ(names(lineup), (QStringList{"A", "A"}));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(stored(), before);
}

// What the lineup begins with on a computer with these apps installed.
TEST_F(LineupTest, DefaultsFollowTheInstalledApps)
{
    const InstalledApp chrome = app("google-chrome", "Google Chrome");
    const InstalledApp chromium = app("chromium", "Chromium", "/usr/share/applications/chromium.desktop");
    const InstalledApp brave = app("com.brave.Browser", "Brave");
    const InstalledApp firefox = app("firefox-esr", "Firefox ESR", "/usr/share/applications/firefox-esr.desktop");
    const InstalledApp code = app("code", "Visual Studio Code");
    const InstalledApp cursor = app("cursor", "Cursor");
    const InstalledApp writer = app("libreoffice-writer", "LibreOffice Writer",
                                    "/usr/share/applications/libreoffice-writer.desktop");
    InstalledApp steam = app("steam", "Steam");
    // Set by hand, because app() leaves the flag as it is by default. It is what keeps Steam out
    // of the fallback case below, where only LibreOffice Writer remains.
    steam.isBuiltInDistraction = true;

    struct Case
    {
        const char *label;
        QList<InstalledApp> installed;
        QStringList names;
    };
    // The result follows the order of the default list, not of the scan: code is installed before
    // cursor in the first case, yet Cursor comes first. One browser is chosen, Chrome before
    // Chromium before Brave, and Firefox only when none of those is there. Apps outside the list,
    // such as the writer, appear only when nothing else matched.
    const Case cases[] = {
        {"Chrome and both editors", {writer, code, chrome, cursor, steam}, {"Google Chrome", "Cursor", "VS Code"}},
        {"Chromium stands in for Chrome", {code, chromium, brave}, {"Chromium", "VS Code"}},
        {"Brave when it is the family's only one", {brave, firefox}, {"Brave"}},
        {"another browser when no Chromium", {firefox, cursor}, {"Firefox ESR", "Cursor"}},
        {"nothing of the list: apps the Shield leaves alone", {steam, writer}, {"LibreOffice Writer"}},
        {"nothing installed: never empty", {}, {"Google Chrome"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QList<Entry> lineup = WorkspaceLineup::defaultsFor(c.installed);
        QStringList got;
        for (const Entry &e : lineup)
            got << e.name;
        EXPECT_EQ(got, c.names);
        for (const Entry &e : lineup) {
            EXPECT_NE(e.name, "Safari");
            EXPECT_FALSE(e.tileName.isEmpty());
        }
    }
    // A stand-in is made from its installed entry: its own icon, its own id.
    const Entry standIn = WorkspaceLineup::defaultsFor({chromium}).first();
    EXPECT_EQ(standIn.tileName, "Chromium");
    EXPECT_EQ(standIn.bundleID.value_or(QString()), "chromium");
    EXPECT_EQ(standIn.appPath.value_or(QString()), "/usr/share/applications/chromium.desktop");
    EXPECT_FALSE(standIn.brand.has_value());
    // Chrome itself keeps its logo.
    EXPECT_EQ(WorkspaceLineup::defaultsFor({chrome}).first(), WorkspaceLineup::defaults().first());
}

// The scan an activation starts replaces a default lineup, never a stored or changed one; the
// reset and the editor's reset button go by the lineup of this computer.
TEST_F(LineupTest, ActivationScansAndOnlyADefaultLineupFollows)
{
    QList<std::function<void(const QList<InstalledApp> &)>> pending;
    WorkspaceLineup lineup(prefs(), standInAccount());
    // Keeps every scan's callback instead of answering it, so the test decides when each scan ends
    // and in what order.
    lineup.setScanner([&](QObject *, std::function<void(const QList<InstalledApp> &)> done) { pending.append(done); });
    lineup.activateAccount();
    ASSERT_EQ(pending.size(), 1);
    QSignalSpy spy(&lineup, &WorkspaceLineup::appsChanged);
    // The app named "Code" shows up as "VS Code" because its id matches a default entry, while
    // Chromium keeps its installed name. The new lineup counts as the defaults and is not saved.
    pending[0]({app("chromium", "Chromium"), app("code", "Code")});
    EXPECT_EQ(names(lineup), (QStringList{"Chromium", "VS Code"}));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(lineup.equalsDefaults());
    EXPECT_TRUE(stored().isNull());

    // A second activation's scan wins over a late first one.
    lineup.activateAccount();
    ASSERT_EQ(pending.size(), 2);
    pending[1]({app("code", "Code")});
    // Calling the first callback again plays a scan that ends after a newer one. Its answer must
    // be ignored, or Google Chrome would replace VS Code.
    pending[0]({app("google-chrome", "Google Chrome")});
    EXPECT_EQ(names(lineup), QStringList{"VS Code"});

    // A changed lineup stays as the student left it.
    lineup.add(app("org.x", "X"));
    lineup.activateAccount();
    // The answer leaves the edited lineup alone but is still remembered as this computer's
    // defaults: the reset below gives Google Chrome, not VS Code from the scan before.
    pending.last()({app("google-chrome", "Google Chrome")});
    EXPECT_EQ(names(lineup), (QStringList{"VS Code", "X"}));
    EXPECT_FALSE(lineup.equalsDefaults());

    lineup.reset();
    EXPECT_EQ(names(lineup), QStringList{"Google Chrome"});
    EXPECT_TRUE(lineup.equalsDefaults());
    EXPECT_TRUE(stored().isNull());
}

} // namespace
