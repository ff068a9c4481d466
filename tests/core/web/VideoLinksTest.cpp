#include "shield/AppBlockingManager.h"
#include "web/VideoLinks.h"

#include <gtest/gtest.h>

TEST(VideoLinks, IdsFoundInText)
{
    struct Case
    {
        const char *text;
        QStringList ids;
    };
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", {"dQw4w9WgXcQ"}},
        {"https://www.youtube.com/watch?list=PL123&index=2&v=dQw4w9WgXcQ", {"dQw4w9WgXcQ"}},
        {"<a href=\"https://youtube.com/watch?feature=share&amp;v=dQw4w9WgXcQ\">", {"dQw4w9WgXcQ"}},
        {"HTTPS://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ", {"dQw4w9WgXcQ"}},
        {"https://youtu.be/dQw4w9WgXcQ?t=4", {"dQw4w9WgXcQ"}},
        {"youtube.com/shorts/abcdefghijk youtube.com/embed/ABCDEFGHIJK youtube.com/live/a_b-c_d-e_f",
         {"abcdefghijk", "ABCDEFGHIJK", "a_b-c_d-e_f"}},
        {"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ", {"dQw4w9WgXcQ"}},
        {"youtu.be/dQw4w9WgXcQ then youtu.be/AAAAAAAAAAA and youtu.be/dQw4w9WgXcQ", {"dQw4w9WgXcQ", "AAAAAAAAAAA"}},
        // A longer run yields its first 11 characters; a shorter one nothing.
        {"youtu.be/ABCDEFGHIJKLMNOP", {"ABCDEFGHIJK"}},
        {"youtu.be/short", {}},
        {"https://www.youtube.com/playlist?list=PLxyz123456789", {}},
        {"https://www.youtube.com/@channel", {}},
        {"https://www.youtube.com/results?search_query=calculus", {}},
        // White space or a quote between "watch?" and "v=" ends the query.
        {"youtube.com/watch?a=1 &v=dQw4w9WgXcQ", {}},
        // A parameter too short to be an id is passed over for a later one in the same query.
        {"youtube.com/watch?v=short&v=dQw4w9WgXcQ", {"dQw4w9WgXcQ"}},
        {"youtube.com/watch?feature=share&V=dQw4w9WgXcQ", {"dQw4w9WgXcQ"}},
        {"", {}},
    };
    // Every caller reads the ids through the Shield's name for the reader.
    for (const Case &c : cases)
        EXPECT_EQ(AppBlockingManager::youTubeVideoIDs(QString::fromUtf8(c.text)), c.ids) << c.text;
}

TEST(VideoLinks, ALongPasteIsReadInOnePass)
{
    // 290 KB of watch addresses whose queries never name a video, all in one unbroken run: a
    // search that rescans the run from every address takes seconds here.
    QString text;
    for (int i = 0; i < 13000; ++i)
        text += QStringLiteral("youtube.com/watch?x=1&");
    text += QStringLiteral(" youtu.be/dQw4w9WgXcQ");
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral(" youtu.be/") + QString::number(10000000000LL + i);
    const QStringList ids = VideoLinks::videoIDs(text);
    ASSERT_EQ(ids.size(), 2001);
    EXPECT_EQ(ids.first(), QStringLiteral("dQw4w9WgXcQ"));
    EXPECT_EQ(ids.last(), QStringLiteral("10000001999"));
}

TEST(VideoLinks, ShortLinksReadBackAsTheirIds)
{
    const QStringList ids{"aaaaaaaaaa1", "b_b-b_b-b_2", "dQw4w9WgXcQ"};
    EXPECT_EQ(VideoLinks::videoIDs(VideoLinks::videoLinks(ids)), ids);
}
