/*
 * Checks how applications, sites and window titles are turned into usage categories. The first
 * tests call the UsageCategories lookups directly with tables of inputs; there an empty optional
 * means "no answer", which is distinct from Category::Other. The tracker tests then show how those
 * lookups combine with what is learned at run time, from the application in front or from
 * installed entries. Installed entries and hidden applications count only after loadListability()
 * has run and the worker has settled.
 */
#include "TrackerTestSupport.h"
#include "screentime/UsageCategories.h"
#include "shield/DistractionRules.h"

using namespace UsageCategories;

TEST(UsageCategories, SitesMatchWholeLabelsOnly)
{
    const struct
    {
        const char *host;
        std::optional<Category> expected;
    } cases[] = {
        {"youtube.com", Category::Entertainment},
        {"m.youtube.com", Category::Entertainment},
        {"notyoutube.com", std::nullopt},
        {"youtube.com.evil.example", std::nullopt},
        {"web.whatsapp.com", Category::Social},
        {"whatsapp.com", std::nullopt},
        {"docs.google.com", Category::Productivity},
        {"google.com", std::nullopt},
        {"x.com", Category::Social},
        {"box.com", std::nullopt},
        {"school.instructure.com", Category::Productivity},
        {"developer.apple.com", Category::Development},
        {"YouTube.com", std::nullopt}, // hosts arrive lowercased
    };
    for (const auto &c : cases)
        EXPECT_EQ(categoryForDomain(QString::fromUtf8(c.host)), c.expected) << c.host;
}

TEST(UsageCategories, AddressesGiveTheirNormalisedHost)
{
    const struct
    {
        const char *text;
        std::optional<QString> expected;
    } cases[] = {
        {"https://WWW.YouTube.com/watch?v=1", QStringLiteral("youtube.com")},
        {"https://www.www.example.org/", QStringLiteral("www.example.org")}, // one "www." only
        {"http://m.youtube.com", QStringLiteral("m.youtube.com")},
        {"", std::nullopt},
        {"about:blank", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(domainOfAddress(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Any type ending in "-games" counts as entertainment, as does plain "games". Unlike the site
// lookup, this one always answers: a missing or unlisted type is Other.
TEST(UsageCategories, AppStoreTypes)
{
    const struct
    {
        std::optional<QString> type;
        Category expected;
    } cases[] = {
        {std::nullopt, Category::Other},
        {QStringLiteral("public.app-category.social-networking"), Category::Social},
        {QStringLiteral("public.app-category.action-games"), Category::Entertainment},
        {QStringLiteral("public.app-category.kids-games"), Category::Entertainment},
        {QStringLiteral("public.app-category.games"), Category::Entertainment},
        {QStringLiteral("public.app-category.developer-tools"), Category::Development},
        {QStringLiteral("public.app-category.education"), Category::Productivity},
        {QStringLiteral("public.app-category.utilities"), Category::Other},
        {QStringLiteral("public.app-category.Games"), Category::Other}, // exact, with case
    };
    for (const auto &c : cases)
        EXPECT_EQ(categoryForAppStoreType(c.type), c.expected) << c.type.value_or("none").toStdString();
}

// The same application may be known by a reverse-domain ID and by a short desktop ID, and both
// must agree. No value means that there is no fixed category, which leaves the decision to other
// sources.
TEST(UsageCategories, KnownApplicationsAndTheirDesktopIds)
{
    const struct
    {
        const char *id;
        std::optional<Category> expected;
    } cases[] = {
        {"com.apple.Notes", Category::Productivity},
        {"com.apple.Music", Category::Entertainment},
        {"spotify", Category::Entertainment},
        {"com.spotify.Client", Category::Entertainment},
        {"com.discordapp.Discord", Category::Social},
        {"org.telegram.desktop", Category::Social},
        {"code", Category::Development},
        {"org.gnome.TextEditor", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(overrideCategory(QString::fromUtf8(c.id)), c.expected) << c.id;

    // The browsers of this desktop are browsers too, under their own names.
    const struct
    {
        const char *id;
        const char *name;
    } browsers[] = {
        {"com.google.Chrome", "Google Chrome"},
        {"google-chrome", "Google Chrome"},
        {"firefox", "Firefox"},
        {"firefox-esr", "Firefox"},
        {"org.mozilla.firefox", "Firefox"},
        {"chromium", "Chromium"},
        {"brave-browser", "Brave"},
        {"microsoft-edge", "Microsoft Edge"},
    };
    // Several IDs share one name, so firefox and firefox-esr both read "Firefox".
    for (const auto &b : browsers) {
        const auto found = browser(QString::fromUtf8(b.id));
        ASSERT_TRUE(found) << b.id;
        EXPECT_EQ(found->name, QString::fromUtf8(b.name)) << b.id;
    }
    EXPECT_FALSE(browser(QStringLiteral("org.gnome.Nautilus")));
}

// Three outcomes must stay apart: a missing title gives a reply that is present but empty, a title
// naming a known site gives that site's address, and any other title gives no reply at all.
TEST(UsageCategories, WindowTitlesStandInForTheTabAddress)
{
    // Dereferenced unchecked; this relies on both IDs being known, which the test above asserts.
    const Browser firefox = *browser(QStringLiteral("firefox"));
    const Browser chrome = *browser(QStringLiteral("google-chrome"));
    const struct
    {
        std::optional<QString> title;
        Browser b;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, firefox, QString()}, // no window
        {QStringLiteral("Cute cats - YouTube \u2014 Mozilla Firefox"), firefox, QStringLiteral("https://youtube.com/")},
        {QStringLiteral("Home / X - Google Chrome"), chrome, QStringLiteral("https://x.com/")},
        {QStringLiteral("r/cats | Reddit - Google Chrome"), chrome, QStringLiteral("https://reddit.com/")},
        {QStringLiteral("Instagram \u2014 Mozilla Firefox"), firefox, QStringLiteral("https://instagram.com/")},
        {QStringLiteral("Inbox (3) - me@example.org - Gmail - Google Chrome"), chrome, QStringLiteral("https://mail.google.com/")},
        {QStringLiteral("https://example.org/page \u2014 Mozilla Firefox"), firefox, QStringLiteral("https://example.org/page")},
        {QStringLiteral("Mozilla Firefox"), firefox, std::nullopt}, // a new tab
        {QStringLiteral("My YouTube notes \u2014 Mozilla Firefox"), firefox, std::nullopt}, // the name inside, not at the end
        {QStringLiteral("Max Planck Institute - Google Chrome"), chrome, std::nullopt},
        {QStringLiteral("Release notes - Mozilla Firefox"), firefox, std::nullopt},
    };
    // The browser's own name at the end doesn't count as the site. What stands last before it
    // does: "Cute cats - YouTube" gives youtube.com, while "My YouTube notes" gives nothing.
    // Separators vary, as in "Home / X" and "r/cats | Reddit". A title that is itself an address
    // is returned whole, path included.
    for (const auto &c : cases)
        EXPECT_EQ(replyFromWindowTitle(c.title, c.b), c.expected) << c.title.value_or("none").toStdString();
}

TEST_F(TrackerTest, CategoriesOfApplications)
{
    // Browsers are web whatever they show; this application is productivity; a declared type
    // is read from the application while it is in front, and kept.
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("com.google.Chrome")), Category::Web);
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("firefox")), Category::Web);
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("sarvel")), Category::Productivity);
    startWith(QStringLiteral("org.example.Game"), QStringLiteral("Game"), QStringLiteral("public.app-category.puzzle-games"));
    // One sample while the game is in front lets the tracker read its declared type and book one
    // second.
    ticks(1);
    // From here on the game is no longer in front, so its category must come from what the tracker
    // kept. The clock doesn't move again, so the total stays at exactly 1.0.
    bringToFront(QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("org.example.Game")), Category::Entertainment);
    EXPECT_DOUBLE_EQ(today().categories.value("entertainment"), 1.0);
}

TEST_F(TrackerTest, HelpersKeptOutOfMenusAreNotListed)
{
    workspace.hiddenApps = {QStringLiteral("org.example.Helper")};
    // Until the list is read, every application counts as listable, so a helper may show for a
    // moment but no real application goes missing.
    EXPECT_TRUE(tracker->isListable(QStringLiteral("org.example.Helper"))); // not read yet
    tracker->loadListability();
    // The reading goes through the worker and its reply through the event loop, so the answer
    // changes only after this.
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_FALSE(tracker->isListable(QStringLiteral("org.example.Helper")));
    // Still listable after loading: only applications reported as hidden are left out, not those
    // that are simply unknown.
    EXPECT_TRUE(tracker->isListable(QStringLiteral("org.example.Unknown")));
}

TEST_F(TrackerTest, AnAppNotInFrontSinceTheStartTakesItsCategoryFromItsEntry)
{
    // Measured in an earlier run; after a restart these apps have not come to the front yet.
    workspace.installed = {
        {QStringLiteral("libreoffice-writer"), QStringLiteral("LibreOffice Writer"),
         QStringLiteral("/usr/share/applications/libreoffice-writer.desktop"),
         DistractionRules::categoryFromDesktopCategories({"Office", "WordProcessor"})},
        {QStringLiteral("org.example.Chat"), QStringLiteral("Chat"),
         QStringLiteral("/usr/share/applications/org.example.Chat.desktop"),
         DistractionRules::categoryFromDesktopCategories({"Network", "Chat"})},
        {QStringLiteral("org.example.Tool"), QStringLiteral("Tool"),
         QStringLiteral("/usr/share/applications/org.example.Tool.desktop"), QString()},
    };
    // Before the entries are read nothing is known; that answer is not kept.
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("libreoffice-writer")), Category::Other);
    tracker->loadListability();
    ASSERT_TRUE(scriptWorker.settle());
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("libreoffice-writer")), Category::Productivity);
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("org.example.Chat")), Category::Social);
    EXPECT_EQ(tracker->categoryForApp(QStringLiteral("org.example.Tool")), Category::Other);
    // The path of the entry is percent-encoded, slashes included, so it stays one piece behind
    // "entry/" in the image address.
    EXPECT_EQ(tracker->iconSource(QStringLiteral("libreoffice-writer")),
              "image://appicon/entry/%2Fusr%2Fshare%2Fapplications%2Flibreoffice-writer.desktop");
    // An application with no entry, such as one since removed, gets the generic icon instead of an
    // empty source.
    EXPECT_EQ(tracker->iconSource(QStringLiteral("org.example.Gone")), "image://appicon/generic");
}
