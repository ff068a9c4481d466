/*
 * Turns sample player replies, reader lines and tab replies into tracks and checks the scripts,
 * fade steps and song tables built around them. Most tests walk a table that holds each input
 * beside its expected result. The two track parsers differ: a player's reply may be paused and
 * keeps the spaces around its title, while a reader line has to be playing and gets its title
 * trimmed.
 */
#include "screentime/NowPlayingText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace NowPlayingText;

// The reply is read by line: state, title, artist, cover address. The artist's line must be there
// but may be empty, an empty title refuses the reply, and a cover without https is dropped while
// the track stays.
TEST(NowPlayingText, PlayerReplies)
{
    const struct
    {
        std::optional<QString> reply;
        std::optional<ReadTrack> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("stopped"), std::nullopt},
        {QStringLiteral("playing\nSong"), std::nullopt},
        {QStringLiteral("playing\n\nArtist"), std::nullopt},
        {QStringLiteral("playing\nSong\nArtist"), ReadTrack{"Song", "Artist", true, std::nullopt}},
        {QStringLiteral("paused\nSong\n"), ReadTrack{"Song", "", false, std::nullopt}},
        {QStringLiteral("playing\nSong\nArtist\nhttps://i.example/c.jpg\nmore"),
         ReadTrack{"Song", "Artist", true, QStringLiteral("https://i.example/c.jpg")}},
        {QStringLiteral("playing\nSong\nArtist\nhttp://i.example/c.jpg"), ReadTrack{"Song", "Artist", true, std::nullopt}},
        {QStringLiteral("playing\n Song \nArtist"), ReadTrack{" Song ", "Artist", true, std::nullopt}}, // not trimmed
    };
    for (const auto &c : cases)
        EXPECT_EQ(parsePlayerReply(c.reply), c.expected) << c.reply.value_or("none").toStdString();
}

// A track needs a JSON object whose p is the boolean true: a missing p or the string "true" is
// refused. An artist of the wrong type becomes an empty one, and over-long names are cut to 120
// characters.
TEST(NowPlayingText, ReaderLinesBecomePlayingTracks)
{
    const QString longTitle(200, QLatin1Char('t'));
    const QString longArtist(130, QLatin1Char('a'));
    // The 8 characters of the scheme and 491 more make 499, which is kept; at 500 the address is
    // dropped whole, not cut.
    const QString art499 = QStringLiteral("https://") + QString(491, QLatin1Char('x'));
    const QString art500 = art499 + QLatin1Char('x');
    const struct
    {
        QString line;
        std::optional<ReadTrack> expected;
    } cases[] = {
        {R"({"t":"Song","a":"Band","p":true,"i":""})", ReadTrack{"Song", "Band", true, std::nullopt}},
        {R"({"t":"Song","a":"Band","p":false,"i":""})", std::nullopt},
        {R"({"t":"Song","a":"Band","i":""})", std::nullopt},
        {R"({"t":"Song","p":"true"})", std::nullopt},
        {R"({"t":" \n ","p":true})", std::nullopt},
        {R"({"t":"  Song \n","a":3,"p":true})", ReadTrack{"Song", "", true, std::nullopt}},
        {R"(["t","p"])", std::nullopt},
        {"not json", std::nullopt},
        {QStringLiteral(R"({"t":"%1","a":"%2","p":true})").arg(longTitle, longArtist),
         ReadTrack{longTitle.left(120), longArtist.left(120), true, std::nullopt}},
        {QStringLiteral(R"({"t":"S","p":true,"i":"%1"})").arg(art499), ReadTrack{"S", "", true, art499}},
        {QStringLiteral(R"({"t":"S","p":true,"i":"%1"})").arg(art500), ReadTrack{"S", "", true, std::nullopt}},
        {R"({"t":"S","p":true,"i":"http://x/c.png"})", ReadTrack{"S", "", true, std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseReaderLine(c.line), c.expected) << c.line.left(60).toStdString();

    // A player's own metadata goes through the same reader.
    EXPECT_EQ(parseReaderLine(readerLine("Lo-fi \"beats\"", "Girl", true, "https://img/x.png")),
              (ReadTrack{"Lo-fi \"beats\"", "Girl", true, QStringLiteral("https://img/x.png")}));
    EXPECT_EQ(readerJavaScript().size(), 335);
}

TEST(NowPlayingText, TabReplies)
{
    EXPECT_TRUE(parseTabReply(std::nullopt).lines.isEmpty());
    EXPECT_FALSE(parseTabReply(std::nullopt).javaScriptOff);
    EXPECT_TRUE(parseTabReply(QStringLiteral("!js-off")).javaScriptOff);
    // Blank lines are left out, so the doubled and the final line break add no entries.
    const TabReply two = parseTabReply(QStringLiteral("a\n\nb\n"));
    EXPECT_EQ(two.lines, (QStringList{"a", "b"}));
    EXPECT_FALSE(two.javaScriptOff);
}

TEST(NowPlayingText, MediaTabsAreAskedByTheFunctionNotItsText)
{
    using Fn = ScriptRequest::MediaFn;
    struct Case
    {
        Fn fn;
        double factor;
        int ms;
        const char *name;
    };
    const Case cases[] = {
        {Fn::Read, 1.0, 0, "read"},
        {Fn::Pause, 1.0, 0, "pause"},
        {Fn::Volume, 0.25, 500, "volume"},
        {Fn::Volume, 1.0, 0, "volume"},
    };
    for (const Case &c : cases) {
        const ScriptRequest r = mediaTabsRequest("chromium", c.fn, c.factor, c.ms);
        EXPECT_TRUE(r.source.isEmpty()) << c.name;
        EXPECT_EQ(r.op, ScriptRequest::Op::MediaTabs);
        EXPECT_EQ(r.appId, "chromium");
        EXPECT_EQ(r.timeoutMs, 4000);
        EXPECT_EQ(r.fragments, mediaSites());
        const auto args = r.bridgeArgs();
        // An assertion that ends the test, because the lines below dereference the arguments.
        ASSERT_TRUE(args.has_value()) << c.name;
        EXPECT_EQ(args->value("fn").toString(), c.name);
        EXPECT_EQ(args->value("factor").toDouble(), c.factor);
        EXPECT_EQ(args->value("ms").toInt(), c.ms);
        // No script text crosses to the browser.
        EXPECT_FALSE(QJsonDocument(*args).toJson().contains("querySelector"));
    }
}

TEST(NowPlayingText, FadesAndLowering)
{
    // Twelve steps, small at both ends and larger in the middle. The starting level is left out
    // and the last step is exactly the target; the midpoint 37.5 becomes 38 in both directions.
    EXPECT_EQ(fadeLevels(60, 15), (QList<int>{59, 57, 53, 48, 43, 38, 32, 27, 22, 18, 16, 15}));
    EXPECT_EQ(fadeLevels(15, 60), (QList<int>{16, 18, 22, 27, 32, 38, 43, 48, 53, 57, 59, 60}));

    // A quarter of the saved level, rounded down but at least 1: 7 gives 1, 11 gives 2, and 1
    // stays 1 instead of falling silent.
    const struct
    {
        int saved, lowered;
    } levels[] = {{1, 1}, {5, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 3}, {60, 15}, {100, 25}};
    for (const auto &l : levels)
        EXPECT_EQ(loweredLevel(l.saved), l.lowered) << l.saved;

    EXPECT_TRUE(volumeJavaScript(0.25, 500).endsWith("})})(0.25,500)"));
    EXPECT_TRUE(volumeJavaScript(1.0, 800).endsWith("})})(1.0,800)"));
    EXPECT_TRUE(volumeJavaScript(1.0, 0).endsWith("(1.0,0)"));
    // The 598 characters are the script up to and including the bracket that opens the arguments,
    // so an edit to the script has to change this number too.
    EXPECT_EQ(volumeJavaScript(1.0, 0).size(), 598 + QStringLiteral("1.0,0)").size());
}

TEST(NowPlayingText, KeysAndTopSongs)
{
    EXPECT_EQ(trackKey("Song", ""), "Song");
    EXPECT_EQ(trackKey("Song", "Band"), QStringLiteral("Song \u2014 Band"));

    // 201 songs valued 10 to 210, one more than the limit. Without "song 0" the table just fits
    // and must come back unchanged.
    QHash<QString, double> table;
    for (int i = 0; i < 201; ++i)
        table.insert(QStringLiteral("song %1").arg(i), 10.0 + i);
    const auto kept = topSongs(table, 200);
    EXPECT_EQ(kept.size(), 200);
    EXPECT_FALSE(kept.contains("song 0")); // the least heard goes
    EXPECT_DOUBLE_EQ(kept.value("song 200"), 210.0);
    table.remove("song 0");
    EXPECT_EQ(topSongs(table, 200), table);
}
