/*
 * Pins the texts and flags that UpdateViewModel derives from an AppUpdater. Two table tests call
 * its static functions with plain values. The last test hands the view the fixture's updater, runs
 * one check against the loopback server and then dismisses, opens, closes and installs. In that
 * walk a stage starts from the state the one before it left behind, so its steps can't be
 * reordered freely.
 */
#include "UpdaterFixture.h"

#include "settings/UpdateViewModel.h"

using Status = AppUpdater::Status;

TEST(UpdateView, CardSentencesFollowTheStatus)
{
    // The locale and the time of day are fixed here, so the expected sentences don't depend on the
    // settings of the machine that runs the test.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime at(QDate(2026, 1, 5), QTime(15, 5));
    const QString ellipsis(QChar(0x2026));
    struct Case
    {
        const char *name;
        Status status;
        std::optional<QDateTime> checked;
        std::optional<QString> server;
        QString text;
    };
    // The rows "ready" and "blank notes are notes" mark the border between two forms: empty notes
    // give the short sentence, while two blanks count as notes and stay untrimmed, so that text
    // ends in the blank after the colon plus two more.
    const QList<Case> cases{
        {"idle", Status::idle(), {}, {}, QStringLiteral("Sarvel checks for signed updates automatically.")},
        {"checking", Status::checking(), {}, {}, QStringLiteral("Checking") + ellipsis},
        {"up to date", Status::upToDate(), at, QStringLiteral("2.1 (40)"),
         QStringLiteral("Sarvel is up to date. Checked at 3:05\u202fPM, the website offers 2.1 (40).")},
        {"up to date, no announced version",
         Status::upToDate(),
         at,
         {},
         QStringLiteral("Sarvel is up to date. Checked at 3:05\u202fPM.")},
        {"ready", Status::available(QStringLiteral("2.1"), QString()), {}, {}, QStringLiteral("Sarvel 2.1 is ready.")},
        {"blank notes are notes",
         Status::available(QStringLiteral("2.1"), QStringLiteral("  ")),
         {},
         {},
         QStringLiteral("Sarvel 2.1:   ")},
        {"notes", Status::available(QStringLiteral("2.1"), QStringLiteral("A\nB")), {}, {}, QStringLiteral("Sarvel 2.1: A\nB")},
        {"installing", Status::installing(QStringLiteral("Installing") + ellipsis), {}, {}, QStringLiteral("Installing") + ellipsis},
        {"failed", Status::failed(AppUpdater::unreachableMessage()), {}, {}, AppUpdater::unreachableMessage()},
    };
    for (const Case &c : cases) {
        QString text = UpdateViewModel::statusText(c.status, c.checked, c.server, us);
        // Locales differ in the blank before "PM"; the rest is exact.
        text.replace(QStringLiteral("3:05 PM"), QStringLiteral("3:05\u202fPM"));
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// A text with several lines gives one point per line; a single line is cut at its sentences or at
// its commas. For example "- faster start." loses its marker and full stop and gets a capital,
// giving "Faster start". A line with nothing left, such as "..." or a bare marker, gives no point.
TEST(UpdateView, NotesBecomeShortPoints)
{
    struct Case
    {
        const char *name;
        QString notes;
        QStringList points;
    };
    const QList<Case> cases{
        {"lines with markers",
         QStringLiteral("- faster start.\n\u2022 calmer timer.\n\n- fixes."),
         {QStringLiteral("Faster start"), QStringLiteral("Calmer timer"), QStringLiteral("Fixes")}},
        {"sentences",
         QStringLiteral("Faster start. calmer timer. Fixes."),
         {QStringLiteral("Faster start"), QStringLiteral("Calmer timer"), QStringLiteral("Fixes")}},
        {"items", QStringLiteral("faster start, calmer timer"), {QStringLiteral("Faster start"), QStringLiteral("Calmer timer")}},
        {"one point", QStringLiteral("just fixes"), {QStringLiteral("Just fixes")}},
        {"lines are never split further", QStringLiteral("a. b\nc, d"), {QStringLiteral("A. b"), QStringLiteral("C, d")}},
        {"carriage returns", QStringLiteral("one\r\ntwo"), {QStringLiteral("One"), QStringLiteral("Two")}},
        {"numbers and asterisks stay",
         QStringLiteral("1. first\n* second"),
         {QStringLiteral("1. first"), QStringLiteral("* second")}},
        {"equal lines stay", QStringLiteral("same\nsame"), {QStringLiteral("Same"), QStringLiteral("Same")}},
        {"first character upper-cased whole", QStringLiteral("\u00dfe"), {QStringLiteral("SSe")}},
        {"empty", QString(), {}},
        {"blank", QStringLiteral(" \n\t "), {}},
        {"only markers", QStringLiteral("- \n\u2022\n..."), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateViewModel::points(c.notes), c.points) << c.name;
}

TEST_F(UpdaterTest, BannerSheetAndCardFollowTheUpdater)
{
    UpdateViewModel view(nullptr);
    view.setUpdater(updater.get());
    // Before a check there is no version and there are no notes, so the points fall back to a
    // stock line and the sheet title ends in the blank that the version would follow.
    EXPECT_FALSE(view.bannerVisible());
    EXPECT_FALSE(view.offersUpdateNow());
    EXPECT_EQ(view.points(), QStringList{QStringLiteral("Fixes and improvements")});
    EXPECT_EQ(view.sheetTitle(), QStringLiteral("Sarvel "));
    EXPECT_TRUE(view.moveNote().isEmpty());

    const QString sha = sha256Hex("archive");
    // Build 41 is one above the 40 that the fixture gives the running copy. The notes are the
    // manifest's default "Faster start.", which the sheet shows as a point without its full stop.
    serveManifest(QStringLiteral("2.1"), 41, sha);
    checkAndWait(false);
    EXPECT_TRUE(view.bannerVisible());
    EXPECT_EQ(view.bannerText(), QStringLiteral("Sarvel 2.1 is ready"));
    EXPECT_TRUE(view.offersUpdateNow());
    EXPECT_EQ(view.sheetTitle(), QStringLiteral("Sarvel 2.1"));
    EXPECT_EQ(view.points(), QStringList{QStringLiteral("Faster start")});
    // The running version is read from the updater, so a new release doesn't break this line;
    // startsWith leaves the notes after the colon open.
    EXPECT_TRUE(view.versionLine().startsWith(QStringLiteral("Version %1 (40). Sarvel 2.1: ").arg(updater->currentVersion())));

    view.dismissBanner();
    EXPECT_FALSE(view.bannerVisible());
    view.showWhatsNew();
    EXPECT_TRUE(updater->isWhatsNewPresented());
    view.later();
    EXPECT_FALSE(updater->isWhatsNewPresented());
    EXPECT_TRUE(updater->isBannerDismissed()); // Later leaves the banner as it was

    // Moves the running copy out of the install root (opt in the test's folder), which is what
    // brings up the move note and turns Install into a visit to the website.
    updater->setBundleFolder(QDir(root()).filePath(QStringLiteral("Downloads/Sarvel")));
    EXPECT_EQ(view.moveNote(), QStringLiteral("Sarvel isn't in ~/opt, so Install opens the website to download it."));
    view.showWhatsNew();
    // Installing from the wrong place closes the sheet and ends in the not-in-place message, so
    // the update is no longer on offer.
    view.install();
    EXPECT_FALSE(updater->isWhatsNewPresented());
    EXPECT_EQ(updater->statusText(), AppUpdater::notInPlaceMessage(installRoot));
    EXPECT_FALSE(view.offersUpdateNow());
    // The update no longer stands ready: the banner, fading out, still names what it offered.
    EXPECT_FALSE(view.bannerVisible());
    EXPECT_EQ(view.bannerText(), QStringLiteral("Sarvel 2.1 is ready"));
    EXPECT_TRUE(view.canCheck());

    // A build of zero is still printed in the version line, not left out.
    updater->setCurrentBuildForTesting(0);
    EXPECT_TRUE(view.versionLine().contains(QStringLiteral(" (0). ")));
}
