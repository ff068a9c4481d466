/*
 * Pins down the rules behind the embedded web pages: page names, which addresses may load, how
 * JSON and colors are written, what messages from page controls mean, and how data URLs are built
 * and cached. Several tests walk a table and print the failing input, so a new case there is one
 * more row. The tests share no fixture; the color test installs an accent resolver through a
 * static setter and clears it at its end.
 */
#include "web/DataUrl.h"
#include "web/ReactBitsPage.h"
#include "web/WebColor.h"
#include "web/WebControls.h"
#include "web/WebJson.h"
#include "web/WebNavigationPolicy.h"

#include <gtest/gtest.h>

TEST(WebCatalogue, RawValuesRoundTripAndNothingElseMakesAPage)
{
    // Compared as a whole list, so the order of ReactBitsPage::all() is pinned too: a new page
    // needs its raw value here at the same place.
    const QStringList raws{"electric",  "dither",     "profile", "jelly",      "orb",
                           "codeslots", "fluidglass", "strands", "glassicons", "papers"};
    QStringList got;
    for (auto page : ReactBitsPage::all()) {
        got << ReactBitsPage::rawValue(page);
        EXPECT_EQ(ReactBitsPage::fromRaw(ReactBitsPage::rawValue(page)), page);
    }
    EXPECT_EQ(got, raws);
    // Raw values match exactly: a capital, a leading space or a file ending is enough to get no
    // page.
    for (const char *bad : {"Orb", "orb.html", "", " orb", "web"})
        EXPECT_FALSE(ReactBitsPage::fromRaw(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_EQ(ReactBitsPage::fileName(ReactBitsPage::codeSlots), "codeslots.html");
}

TEST(WebNavigation, OnlyBlankAndPagesInsideTheWebFolder)
{
    // Starting with the root's text is not enough: dot segments that climb out are refused, plain
    // or written as %2e%2e. A fragment is fine on a page but not on about:blank.
    const QUrl root("qrc:/web/");
    struct Case
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"qrc:/web/orb.html", true},
        {"qrc:/web/logos/slack.svg", true},
        {"qrc:///web/jelly.html#x", true},
        {"about:blank", true},
        {"qrc:/webX/orb.html", false}, // a sibling folder sharing the prefix
        {"qrc:/web", false},
        {"qrc:/web/../fonts/a.ttf", false},
        {"qrc:/web/%2e%2e/secret.html", false},
        {"qrc:/Sarvel/Main.qml", false},
        {"file:///web/orb.html", false},
        {"https://example.com/", false},
        {"about:blank#x", false},
        {"about:srcdoc", false},
        {"data:text/html,hi", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WebNavigationPolicy::allows(QUrl(QString::fromUtf8(c.url)), root), c.allowed) << c.url;

    // This root has no slash at its end, yet webX must still be refused, so the check has to
    // compare at a folder boundary and not by bare prefix.
    const QUrl fileRoot = QUrl::fromLocalFile("/opt/sarvel/web");
    EXPECT_TRUE(WebNavigationPolicy::allows(QUrl::fromLocalFile("/opt/sarvel/web/orb.html"), fileRoot));
    EXPECT_FALSE(WebNavigationPolicy::allows(QUrl::fromLocalFile("/opt/sarvel/webX/orb.html"), fileRoot));
    // With an empty root, even the page address allowed above is refused.
    EXPECT_FALSE(WebNavigationPolicy::allows(QUrl("qrc:/web/orb.html"), QUrl()));
}

TEST(WebJsonText, EscapesAndNumbers)
{
    // Keys come out sorted, "a" before "b". The slash is escaped so that "</script>" inside a
    // value can't end a script element the JSON is placed in.
    EXPECT_EQ(WebJson::object({{"b", "é\"\\\n\x01"}, {"a", "</script>"}}),
              QString::fromUtf8(R"({"a":"<\/script>","b":"é\"\\\n\u0001"})"));
    EXPECT_EQ(WebJson::array({"z", "a/b"}), R"(["z","a\/b"])");
    EXPECT_EQ(WebJson::array({}), "[]");
    // Property values become strings, so 40 is sent as "40" and true as "true".
    EXPECT_EQ(WebJson::props({{"n", 40}, {"f", true}}), R"({"f":"true","n":"40"})");
    // A whole number keeps its ".0"; other values use no more digits than shown here, so 0.1
    // doesn't grow a tail of binary rounding.
    EXPECT_EQ(WebJson::number(120), "120.0");
    EXPECT_EQ(WebJson::number(0.1), "0.1");
    EXPECT_EQ(WebJson::number(-3.5), "-3.5");
    EXPECT_EQ(WebJson::number(1.0 / 3.0), "0.3333333333333333");
}

TEST(JellyRadioPicker, SizeReports)
{
    struct Case
    {
        const char *message;
        // No size means the message has to be ignored.
        std::optional<QSizeF> size;
    } cases[] = {
        {"size:301x47.2", QSizeF(302, 48)},   {"size:300x48", QSizeF(300, 48)},
        {"size:300xabcx48", QSizeF(300, 48)}, // a non-number piece is dropped before counting
        {"size:x300xx48x", QSizeF(300, 48)},  {"size:0x48", std::nullopt},
        {"size:300x-2", std::nullopt},        {"size:300", std::nullopt},
        {"size:300x48x20", std::nullopt},     {"size:", std::nullopt},
        {"size:infx48", std::nullopt},
    };
    // 301 becomes 302 and 47.2 becomes 48 while 300x48 stays, which fits rounding each side up to
    // an even number. After the split at "x", exactly two numbers must remain, both finite and
    // above zero.
    for (const Case &c : cases) {
        const auto m = JellyRadio::parse(QString::fromUtf8(c.message));
        if (c.size) {
            EXPECT_EQ(m.kind, JellyRadio::Message::Size) << c.message;
            EXPECT_EQ(m.size, *c.size) << c.message;
        } else {
            EXPECT_EQ(m.kind, JellyRadio::Message::Ignored) << c.message;
        }
    }
}

TEST(JellyRadioPicker, ChangeMessagesAndProps)
{
    // An empty value is still a change, and a value needn't be one of the listed items.
    auto m = JellyRadio::parse("change:");
    EXPECT_EQ(m.kind, JellyRadio::Message::Change);
    EXPECT_EQ(m.value, "");
    m = JellyRadio::parse("change:Not listed");
    EXPECT_EQ(m.value, "Not listed");
    EXPECT_EQ(JellyRadio::parse("Change:x").kind, JellyRadio::Message::Ignored);
    EXPECT_EQ(JellyRadio::parse("select:x").kind, JellyRadio::Message::Ignored);

    // The items travel as JSON text inside a single property, hence the escaped slash in "A\/B".
    const QVariantMap p = JellyRadio::props({"Need a break", "A/B"}, "Other", "Reason", "#aabbcc");
    EXPECT_EQ(p.value("items").toString(), R"(["Need a break","A\/B"])");
    EXPECT_EQ(p.value("value").toString(), "Other");
    EXPECT_EQ(p.value("activeColor").toString(), "#aabbcc");
}

TEST(JellyRadioPicker, ActiveColorIsTheTabAccentLightened)
{
    // Black for one tab and pure red for the others show both ends: a channel at 0 rises to 8c,
    // while one at full stays ff.
    WebColor::setAccentResolver([](const QString &tab) { return tab == "focus" ? WebRgb{0, 0, 0} : WebRgb{1, 0, 0}; });
    EXPECT_EQ(JellyRadio::activeColor("focus"), "#8c8c8c"); // 0.55 * 255 = 140.25
    EXPECT_EQ(JellyRadio::activeColor("calendar"), "#ff8c8c");
    // Cleared so that later tests don't get these made-up accents.
    WebColor::setAccentResolver({});
}

TEST(WebColorText, HexRoundsHalvesAwayFromZeroAndClamps)
{
    EXPECT_EQ(WebColor::hexRGB({0.5, 0, 1}), "#8000ff"); // 127.5 -> 128
    EXPECT_EQ(WebColor::hexRGB({217 / 255.0, 119 / 255.0, 6 / 255.0}), "#d97706");
    // Unclamped, 1.2 would give 306 and -0.1 a negative number, neither of which fits two hex
    // digits.
    EXPECT_EQ(WebColor::hexRGB({1.2, -0.1, 0}), "#ff0000");
}

TEST(CodeSlotsField, MessagesStatusesAndProps)
{
    auto m = CodeSlots::parse("complete:123456");
    EXPECT_EQ(m.kind, CodeSlots::Message::Complete);
    EXPECT_EQ(m.code, "123456");
    // The colon decides: "complete:" with no code is still a completion, while a bare "complete"
    // is ignored. "change" is the reverse and takes no colon.
    m = CodeSlots::parse("complete:");
    EXPECT_EQ(m.kind, CodeSlots::Message::Complete);
    EXPECT_EQ(m.code, "");
    EXPECT_EQ(CodeSlots::parse("change").kind, CodeSlots::Message::Change);
    for (const char *ignored : {"change:", "changed", "Change", "complete", ""})
        EXPECT_EQ(CodeSlots::parse(QString::fromUtf8(ignored)).kind, CodeSlots::Message::Ignored) << ignored;

    EXPECT_EQ(CodeSlots::statusFromRaw("error"), CodeSlots::Status::Error);
    EXPECT_FALSE(CodeSlots::statusFromRaw("Error").has_value());
    const QVariantMap p = CodeSlots::props(CodeSlots::Status::Success, "#112233");
    EXPECT_EQ(p.value("status").toString(), "success");
    // No reset key is passed in, so this pins the default.
    EXPECT_EQ(p.value("resetKey").toString(), "0");
}

TEST(DataUrls, CacheKeepsOnlySuccessesPerExactKey)
{
    DataUrlCache cache;
    int made = 0;
    QString content = "one";
    // Counts its runs and reads `content` by reference, so the test can tell a cached answer from
    // a fresh one.
    auto maker = [&](const QString &key) -> std::optional<QString> {
        ++made;
        if (key == "missing")
            return std::nullopt;
        return DataUrl::svg(content.toUtf8());
    };
    const auto first = cache.value("slack", maker);
    content = "two"; // the source changes: the cached text still comes back
    EXPECT_EQ(cache.value("slack", maker), first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(*first, "data:image/svg+xml;base64,b25l");

    EXPECT_FALSE(cache.value("missing", maker).has_value());
    EXPECT_FALSE(cache.value("missing", maker).has_value());
    // One run for "slack" and two for "missing".
    EXPECT_EQ(made, 3); // a failure is tried again
    // A cache that ignored case would return the text made from "one" here; a fresh run encodes
    // "two".
    EXPECT_NE(cache.value("Slack", maker), first);
    EXPECT_EQ(cache.size(), 2);
}

TEST(DataUrls, ResourceNames)
{
    // Single dots and dashes are fine; separators and double dots are refused, since they could
    // lead out of the resource folder.
    for (const char *ok : {"slack", "gearshape.fill", "vs-code"})
        EXPECT_TRUE(DataUrl::isSafeResourceName(QString::fromUtf8(ok))) << ok;
    for (const char *bad : {"", "../secret", "a/b", "..", "x..y", "a\\b"})
        EXPECT_FALSE(DataUrl::isSafeResourceName(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(DataUrl::png("\x89PNG"), "data:image/png;base64,iVBORw==");
}
