/*
 * Checks what a ScriptRequest hands to the browser bridge: an operation name and a JSON object of
 * checked values, never script text. Building a request does not fail; bridgeArgs() is where a
 * value out of bounds shows, by returning nothing. The first test compares the complete output of
 * each kind of request, and the second walks the limits from both sides.
 */
#include "platform/ScriptRunner.h"

#include <QJsonArray>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using Fn = ScriptRequest::MediaFn;

TEST(ScriptRequest, OnlyTheOperationAndCheckedValuesCross)
{
    // Two of the four ids get through, both 11 characters of letters, digits, "-" and "_". The
    // other two are dropped without refusing the request, unlike a bad host, which refuses it all.
    // Capitals in a host are kept as given.
    const auto sweep = ScriptRequest::sweepTabs("chromium", {"youtube.com", "m.Example-1.org"},
                                                {"music.youtube.com"}, {"dQw4w9WgXcQ", "short", "x\"});alert(1)//", "a_b-C123456"});
    EXPECT_EQ(sweep.bridgeOp(), "sweep");
    EXPECT_EQ(sweep.timeoutMs, 3000);
    EXPECT_TRUE(sweep.source.isEmpty());
    const auto args = sweep.bridgeArgs();
    // Asserted first, as the next line dereferences the optional.
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args,
              (QJsonObject{{"blocked", QJsonArray{"youtube.com", "m.Example-1.org"}},
                           {"allowedDomains", QJsonArray{"music.youtube.com"}},
                           {"allowedIds", QJsonArray{"dQw4w9WgXcQ", "a_b-C123456"}}}));

    const auto front = ScriptRequest::frontTabURL("firefox-esr");
    EXPECT_EQ(front.bridgeOp(), "frontTab");
    EXPECT_EQ(front.timeoutMs, 2000);
    // An empty object, not a missing one: the operation is valid and simply takes no values.
    EXPECT_EQ(front.bridgeArgs(), QJsonObject());

    const auto media = ScriptRequest::mediaTabs("chromium", Fn::Volume, 0.25, 500, {"youtube.com/watch", "youtu.be/"});
    EXPECT_EQ(media.bridgeOp(), "media");
    EXPECT_EQ(media.timeoutMs, 4000);
    EXPECT_EQ(media.bridgeArgs(),
              (QJsonObject{{"fn", "volume"},
                           {"factor", 0.25},
                           {"ms", 500},
                           {"fragments", QJsonArray{"youtube.com/watch", "youtu.be/"}}}));
    EXPECT_EQ(ScriptRequest::mediaTabs("c", Fn::Read, 1.0, 0, {}).bridgeArgs()->value("fn"), "read");
    EXPECT_EQ(ScriptRequest::mediaTabs("c", Fn::Pause, 1.0, 0, {}).bridgeArgs()->value("fn"), "pause");

    // Work that is not browser work has no bridge form.
    EXPECT_TRUE(ScriptRequest::opaque("s").bridgeOp().isEmpty());
    EXPECT_FALSE(ScriptRequest::opaque("s").bridgeArgs().has_value());
}

TEST(ScriptRequest, ValuesOutOfBoundsAreRefused)
{
    // One more than the limit: the table uses the first 64 for the accepted case and all 65 for
    // the refused one.
    QStringList many;
    for (int i = 0; i < 65; ++i)
        many << QStringLiteral("h%1.example").arg(i);
    QStringList ids;
    // Padded to nine digits, "id000000000" to "id000000059" are 11 characters long and so have the
    // form of a valid id. Otherwise they would be dropped for their form and the cap below would
    // not be reached.
    for (int i = 0; i < 60; ++i)
        ids << QStringLiteral("id%1").arg(i, 9, 10, QLatin1Char('0'));

    struct Case
    {
        const char *name;
        ScriptRequest request;
        // Whether bridgeArgs() is expected to hold a value.
        bool ok;
    };
    // NaN compares false with everything, so a check for "below 0 or above 1" alone would let it
    // pass; it needs a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Most limits appear as a pair, the last value accepted and the first refused, such as 10000
    // and 10001 ms. A changed limit or a < in place of <= then fails under the name of its case.
    const Case cases[] = {
        {"64 hosts", ScriptRequest::sweepTabs("c", many.mid(0, 64), {}, {}), true},
        {"65 hosts", ScriptRequest::sweepTabs("c", many, {}, {}), false},
        {"a host with a quote", ScriptRequest::sweepTabs("c", {"you\"tube.com"}, {}, {}), false},
        {"a host with a slash", ScriptRequest::sweepTabs("c", {"youtube.com/x"}, {}, {}), false},
        {"an empty label", ScriptRequest::sweepTabs("c", {"youtube..com"}, {}, {}), false},
        {"an empty host", ScriptRequest::sweepTabs("c", {}, {""}, {}), false},
        {"a non-ASCII host", ScriptRequest::sweepTabs("c", {QStringLiteral("y\u00f6utube.com")}, {}, {}), false},
        {"factor 0", ScriptRequest::mediaTabs("c", Fn::Volume, 0.0, 0, {}), true},
        {"factor 1 over 10 s", ScriptRequest::mediaTabs("c", Fn::Volume, 1.0, 10000, {}), true},
        {"factor NaN", ScriptRequest::mediaTabs("c", Fn::Volume, nan, 0, {}), false},
        {"factor infinite", ScriptRequest::mediaTabs("c", Fn::Volume, inf, 0, {}), false},
        {"factor below 0", ScriptRequest::mediaTabs("c", Fn::Volume, -0.01, 0, {}), false},
        {"factor above 1", ScriptRequest::mediaTabs("c", Fn::Volume, 1.01, 0, {}), false},
        {"ms below 0", ScriptRequest::mediaTabs("c", Fn::Volume, 1.0, -1, {}), false},
        {"ms above 10000", ScriptRequest::mediaTabs("c", Fn::Volume, 1.0, 10001, {}), false},
        {"8 fragments", ScriptRequest::mediaTabs("c", Fn::Read, 1.0, 0, QStringList(8, "a")), true},
        {"9 fragments", ScriptRequest::mediaTabs("c", Fn::Read, 1.0, 0, QStringList(9, "a")), false},
        {"a fragment of 64", ScriptRequest::mediaTabs("c", Fn::Read, 1.0, 0, {QString(64, 'a')}), true},
        {"a fragment of 65", ScriptRequest::mediaTabs("c", Fn::Read, 1.0, 0, {QString(65, 'a')}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.request.bridgeArgs().has_value(), c.ok) << c.name;

    // More than 50 allowed ids: the first 50 go, as the Shield never holds more.
    const auto capped = ScriptRequest::sweepTabs("c", {"youtube.com"}, {}, ids).bridgeArgs();
    // Too many ids shorten the list, 60 to 50 here, where too many hosts or fragments refuse the
    // request.
    ASSERT_TRUE(capped.has_value());
    EXPECT_EQ(capped->value("allowedIds").toArray().size(), 50);
}
