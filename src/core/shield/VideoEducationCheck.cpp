/*
 * Judges one YouTube link in stages, each able to end the check with a verdict. The link must
 * yield a video id and must not be a shorts link; the title and channel are then fetched by id,
 * and either the AI judge or the keyword rules decide on them. Nothing is remembered between
 * checks: goal, judge and callback travel along in the lambdas. The keyword rules also serve as
 * the fallback when the look-up or the AI request fails.
 */
#include "VideoEducationCheck.h"

#include "AppBlockingManager.h"
#include "foundation/Graphemes.h"
#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "network/SecureNetwork.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace VideoEducationCheck {

// Read anew for each look-up, so a changed value applies from the next request on.
int lookUpTimeoutMs = 6000;

namespace {

// A video's title and channel, with room to spare.
constexpr qint64 kMaxLookUpBytes = 256 * 1024;

// Entries are searched for as plain substrings of a lower-cased title, so they must be lower case,
// and "stream" also matches "streaming". The first match in list order is the word quoted in the
// refusal.
const QStringList &funWords()
{
    static const QStringList words = {
        "prank", "reaction", "funny",      "fails",   "meme",        "gameplay",    "minecraft",      "fortnite", "roblox",
        "vlog",  "mukbang",  "challenge",  "tiktok",  "compilation", "music video", "official video", "lyrics",   "trailer",
        "asmr",  "unboxing", "highlights", "#shorts", "stream",      "let's play",  "speedrun",
    };
    return words;
}

// The trailing space in entries such as "unit " keeps them from matching "united". rules() pads
// the title with spaces so that they still match as its last word.
const QStringList &studyWords()
{
    static const QStringList words = {
        "lecture",  "lesson",       "tutorial",  "explained", "explanation",  "how to",     "course",    "chapter",
        "unit ",    "review",       "practice",  "study",     "exam",         "test prep",  "ap ",       "sat ",
        "act ",     "calculus",     "algebra",   "geometry",  "trigonometry", "statistics", "chemistry", "physics",
        "biology",  "history",      "economics", "grammar",   "essay",        "homework",   "guide",     "introduction",
        "intro to", "fundamentals", "theorem",   "equation",  "problem set",  "worksheet",  "notes",     "summary",
        "analysis", "documentary",  "science",   "math",      "programming",  "coding",     "language",  "vocabulary",
        "spanish",  "french",
    };
    return words;
}

// Matched as lower-case substrings of the channel name, so "stanford" also accepts a channel
// called "Stanford Online".
const QStringList &educationChannels()
{
    static const QStringList channels = {
        "khan academy",
        "crash course",
        "3blue1brown",
        "veritasium",
        "numberphile",
        "computerphile",
        "mit opencourseware",
        "stanford",
        "harvard",
        "yale",
        "ted-ed",
        "tedx",
        "pbs",
        "national geographic",
        "smithsonian",
        "bbc",
        "nasa",
        "scishow",
        "kurzgesagt",
        "minutephysics",
        "vsauce",
        "organic chemistry tutor",
        "professor leonard",
        "patrickjmt",
        "mark rober",
        "tom scott",
        "eddie woo",
        "michel van biezen",
        "sixty symbols",
        "freecodecamp",
        "coursera",
        "edx",
        "udacity",
        "ck-12",
        "study.com",
        "amoeba sisters",
        "bozeman science",
    };
    return channels;
}

// Leaves the title unset, for refusals made before a title is known.
Verdict refuse(const QString &reason)
{
    return {false, std::nullopt, reason};
}

using LookUp = std::optional<std::pair<QString, QString>>;

// Reports an empty optional for an invalid address, a failed request, or a reply without a text
// title. A missing author is no failure: the channel is then empty and the title alone is judged.
void lookUp(const QString &id, QObject *context, std::function<void(const LookUp &)> done)
{
    const QUrl url = lookUpUrl(id);
    if (!url.isValid()) {
        done(std::nullopt);
        return;
    }
    QNetworkRequest request(url);
    SecureNetwork::prepare(request);
    HttpClient::get(request, lookUpTimeoutMs, kMaxLookUpBytes, context, [done](const HttpResult &r) {
        if (!r.ok()) {
            done(std::nullopt);
            return;
        }
        // Malformed JSON gives a null document whose object is empty, so the title can be read
        // before the document is tested.
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        const QJsonValue title = doc.object().value(QStringLiteral("title"));
        if (!doc.isObject() || !title.isString()) {
            done(std::nullopt);
            return;
        }
        const QJsonValue author = doc.object().value(QStringLiteral("author_name"));
        // Both texts come from outside, so they are shortened before they reach the rules, the
        // judge and the verdict.
        done(std::make_pair(Graphemes::left(title.toString(), 200),
                            Graphemes::left(author.isString() ? author.toString() : QString(), 100)));
    });
}

} // namespace

// The watch address is itself a parameter value here, so it is percent-encoded whole:
// "/watch?v=abc" becomes "%2Fwatch%3Fv%3Dabc". Unencoded, its own separators could be read as part
// of the outer query.
QUrl lookUpUrl(const QString &id)
{
    const QUrl base = Endpoints::base(QStringLiteral("video-lookup"), QStringLiteral("https://www.youtube.com"));
    QUrl watch = base;
    watch.setPath(QStringLiteral("/watch"));
    watch.setQuery(QStringLiteral("v=") + id);
    QUrl url = base;
    url.setPath(QStringLiteral("/oembed"));
    // StrictMode takes the query as already encoded. A malformed one makes the address invalid,
    // which lookUp() reports as a failed look-up.
    url.setQuery(QStringLiteral("url=") + QString::fromLatin1(QUrl::toPercentEncoding(watch.toString(QUrl::FullyEncoded))) +
                     QStringLiteral("&format=json"),
                 QUrl::StrictMode);
    return url;
}

// The order of the tests is the policy: an entertainment word outweighs the channel, and the
// channel outweighs a study word. "Calculus speedrun" is refused even on Khan Academy, because
// "speedrun" is found first. A title that matches nothing is refused too.
Verdict rules(const QString &title, const QString &channel)
{
    if (title.isEmpty())
        return refuse(QStringLiteral("Couldn't look this video up. If it's for class, add it in Focus › Videos for this session."));
    const QString padded = QLatin1Char(' ') + title.toLower() + QLatin1Char(' ');
    const QString lowerChannel = channel.toLower();
    for (const QString &w : funWords()) {
        if (padded.contains(w))
            return {false, title, QStringLiteral("Looks like entertainment (\"") + w.trimmed() + QStringLiteral("\").")};
    }
    // "ted" is compared with the whole name, since as a substring it would also match "united".
    bool channelMatch = lowerChannel == QLatin1String("ted");
    for (const QString &c : educationChannels())
        channelMatch = channelMatch || lowerChannel.contains(c);
    if (channelMatch)
        return {true, title, channel + QStringLiteral(" is an education channel.")};
    for (const QString &w : studyWords()) {
        if (padded.contains(w))
            return {true, title, QStringLiteral("The title looks like a lesson or study video.")};
    }
    return {false, title, QStringLiteral("Couldn't tell it's for school. If it is, add it in Focus › Videos for this session.")};
}

// The refusals for a bad link or a short call `done` before this function returns, so callers must
// be ready for that.
void check(const QString &link, const QString &goal, const AIJudge &ai, QObject *context, std::function<void(const Verdict &)> done)
{
    const QStringList ids = AppBlockingManager::youTubeVideoIDs(link);
    if (ids.isEmpty()) {
        done(refuse(QStringLiteral("That isn't a YouTube video link.")));
        return;
    }
    // Tested on the link, because the id passed to the look-up no longer shows that it came from a
    // shorts address.
    if (link.toLower().contains(QLatin1String("/shorts/"))) {
        done(refuse(QStringLiteral("Shorts aren't allowed during a focus session.")));
        return;
    }
    // Becomes null when the context is destroyed, and is tested after each of the two waits. A
    // null context counts as gone, so `done` would not run after the look-up.
    QPointer<QObject> guard(context);
    lookUp(ids.first(), context, [guard, goal, ai, done](const LookUp &found) {
        if (!guard)
            return;
        const QString title = found ? found->first : QString();
        const QString channel = found ? found->second : QString();
        // Both functions may be empty, and calling an empty std::function throws, so they are
        // tested before the call.
        const bool asksAI = ai.canJudgeVideos && ai.judgeVideo && ai.canJudgeVideos();
        // With no title there is nothing to judge; rules() then returns the refusal that explains
        // the failed look-up.
        if (!asksAI || title.isEmpty()) {
            done(rules(title, channel));
            return;
        }
        ai.judgeVideo(title, channel, goal, [guard, title, channel, done](const std::optional<AIAnswer> &answer) {
            if (!guard)
                return;
            if (!answer) {
                done(rules(title, channel));
                return;
            }
            QString reason = answer->reason;
            if (reason.isEmpty())
                reason = answer->isEducational ? QStringLiteral("Looks like schoolwork.")
                                               : QStringLiteral("Doesn't look like schoolwork.");
            done({answer->isEducational, title, reason});
        });
    });
}

} // namespace VideoEducationCheck
