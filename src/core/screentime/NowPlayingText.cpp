/*
 * Turns the text replies of players and browser tabs into tracks, and builds the scripts and
 * volume levels used to fade, restore and pause media. A tab reply is first split into lines by
 * parseTabReply; parseReaderLine then reads one line of the JSON shape that readerJavaScript and
 * readerLine both produce, so their four keys have to change together. Input that cannot be used
 * comes back as an empty value, not as an error. No state is kept between calls: the static texts
 * are constant.
 */
#include "NowPlayingText.h"

#include "foundation/Graphemes.h"
#include "foundation/Rounding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace NowPlayingText {

std::optional<ReadTrack> parsePlayerReply(const std::optional<QString> &reply)
{
    if (!reply)
        return std::nullopt;
    // Empty pieces are kept by the split, so positions stay fixed: "playing\n\nBand" has an empty
    // title at index 1 and gives no track, while an empty artist is accepted.
    const QStringList pieces = reply->split(QLatin1Char('\n'));
    if (pieces.size() < 3 || pieces.at(1).isEmpty())
        return std::nullopt;
    ReadTrack t;
    t.title = pieces.at(1);
    t.artist = pieces.at(2);
    t.isPlaying = pieces.at(0) == QLatin1String("playing");
    if (pieces.size() >= 4 && pieces.at(3).startsWith(QLatin1String("https://")))
        t.artworkURL = pieces.at(3);
    return t;
}

const QStringList &mediaSites()
{
    static const QStringList sites = {
        QStringLiteral("music.youtube.com"), QStringLiteral("youtube.com/watch"), QStringLiteral("youtu.be/"),
        QStringLiteral("open.spotify.com"),  QStringLiteral("soundcloud.com"),
    };
    return sites;
}

TabReply parseTabReply(const std::optional<QString> &reply)
{
    TabReply r;
    // No reply gives the same result as an empty one: no lines, and the flag left off.
    if (!reply)
        return r;
    if (*reply == QLatin1String("!js-off")) {
        r.javaScriptOff = true;
        return r;
    }
    for (const QString &piece : reply->split(QLatin1Char('\n'))) {
        if (!piece.isEmpty())
            r.lines << piece;
    }
    return r;
}

ScriptRequest mediaTabsRequest(const QString &appId, ScriptRequest::MediaFn fn, double factor, int ms)
{
    return ScriptRequest::mediaTabs(appId, fn, factor, ms, mediaSites());
}

const QString &readerJavaScript()
{
    // The title falls back to the page's own, and the artwork is the last one listed. A tab counts
    // as playing if either the media session says so or its first media element is neither paused
    // nor ended.
    static const QString js = QStringLiteral(
        "(function(){var s=navigator.mediaSession,m=s&&s.metadata,e=document.querySelector('video,audio'),"
        "a=m&&m.artwork&&m.artwork.length?m.artwork[m.artwork.length-1].src:'';return JSON.stringify({t:String(m&&m.title||document.title),"
        "a:String(m&&m.artist||''),p:!!((s&&s.playbackState==='playing')||(e&&!e.paused&&!e.ended)),i:String(a)})})()");
    return js;
}

std::optional<ReadTrack> parseReaderLine(const QString &line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue playing = o.value(QStringLiteral("p"));
    // The type is checked before the value, so a number such as 1 is refused as well as false.
    if (!playing.isBool() || !playing.toBool())
        return std::nullopt;
    const QJsonValue title = o.value(QStringLiteral("t"));
    if (!title.isString())
        return std::nullopt;
    const QString trimmed = title.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    ReadTrack t;
    t.title = Graphemes::left(trimmed, 120);
    const QJsonValue artist = o.value(QStringLiteral("a"));
    t.artist = artist.isString() ? Graphemes::left(artist.toString(), 120) : QString();
    t.isPlaying = true;
    const QJsonValue image = o.value(QStringLiteral("i"));
    // An address that is too long is dropped whole, since a shortened one would point elsewhere.
    if (image.isString() && image.toString().startsWith(QLatin1String("https://")) && Graphemes::count(image.toString()) <= 499)
        t.artworkURL = image.toString();
    return t;
}

QString readerLine(const QString &title, const QString &artist, bool playing, const QString &artwork)
{
    // The compact form has no line breaks and JSON escapes those inside a title, so the result
    // survives the line split in parseTabReply.
    return QString::fromUtf8(QJsonDocument(QJsonObject{
                                               {QStringLiteral("t"), title},
                                               {QStringLiteral("a"), artist},
                                               {QStringLiteral("p"), playing},
                                               {QStringLiteral("i"), artwork},
                                           })
                                 .toJson(QJsonDocument::Compact));
}

QList<int> fadeLevels(int from, int to)
{
    QList<int> levels;
    // Starting at 1 leaves out the level already set, and step 12 lands on the target. The curve
    // is slow at both ends: from 0 to 100, step 1 gives 2, step 3 gives 16 and step 6 gives 50.
    for (int i = 1; i <= 12; ++i) {
        const double p = double(i) / 12.0;
        const double s = p * p * (3.0 - 2.0 * p);
        const auto level = roundHalfAwayFromZero(double(from) + double(to - from) * s);
        levels << int(std::clamp<std::int64_t>(level, 0, 100));
    }
    return levels;
}

QString volumeJavaScript(double factor, int ms)
{
    // The first lowering stores each element's volume, and later factors scale that stored value:
    // 0.8 at 0.25 gives 0.2, then at 0.5 gives 0.4, not 0.1. A factor of 1 or more restores and
    // forgets it, leaving elements never lowered alone. A running fade is cancelled first, so two
    // timers never compete.
    static const QString body = QStringLiteral(
        "(function(f,ms){document.querySelectorAll('video,audio').forEach(function(e){if(e.__sarvelTimer){clearInterval(e.__sarvelTimer);"
        "e.__sarvelTimer=null}if(f<1&&e.__sarvelVol==null)e.__sarvelVol=e.volume;if(e.__sarvelVol==null)return;var a=e.volume,"
        "b=f<1?Math.max(0,e.__sarvelVol*f):e.__sarvelVol,t=Date.now();function done(){e.volume=b;if(f>=1)delete e.__sarvelVol}"
        "if(ms<=0){done();return}e.__sarvelTimer=setInterval(function(){var p=Math.min(1,(Date.now()-t)/ms);if(p>=1){"
        "clearInterval(e.__sarvelTimer);e.__sarvelTimer=null;done();return}e.volume=Math.min(1,Math.max(0,a+(b-a)*p*p*(3-2*p)))},40)})})(");
    // Seventeen digits identify any double, so this holds if nothing shorter does; 0.25 stops at
    // two digits.
    QString number = QString::number(factor, 'g', 17);
    // The shortest text that reads back as the same number.
    for (int digits = 1; digits <= 17; ++digits) {
        const QString candidate = QString::number(factor, 'g', digits);
        if (candidate.toDouble() == factor) {
            number = candidate;
            break;
        }
    }
    // A whole factor such as 1 becomes "1.0"; exponent forms are left alone, as a suffix would
    // break them.
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    return body + number + QLatin1Char(',') + QString::number(ms) + QLatin1Char(')');
}

const QString &pauseJavaScript()
{
    static const QString js = QStringLiteral(
        "document.querySelectorAll('video,audio').forEach(function(e){if(!e.paused)e.pause()})");
    return js;
}

int loweredLevel(int saved)
{
    // 50 gives 12 and 7 gives 1; a saved 0 also gives 1.
    const int quarter = int(std::trunc(double(saved) * 0.25));
    return quarter < 2 ? 1 : quarter;
}

QString trackKey(const QString &title, const QString &artist)
{
    return artist.isEmpty() ? title : title + QStringLiteral(" \u2014 ") + artist;
}

QHash<QString, double> topSongs(const QHash<QString, double> &table, int keep)
{
    if (table.size() <= keep)
        return table;
    QList<std::pair<QString, double>> entries;
    for (auto it = table.begin(); it != table.end(); ++it)
        entries.append({it.key(), it.value()});
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QHash<QString, double> out;
    // The early return leaves more than `keep` entries here, so the index stays in range.
    for (int i = 0; i < keep; ++i)
        out.insert(entries.at(i).first, entries.at(i).second);
    return out;
}

} // namespace NowPlayingText
