#include "NowPlayingText.h"

#include "foundation/Graphemes.h"
#include "foundation/Rounding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace NowPlayingText {

QString playerScript(const QString &bundleID, bool withArtwork)
{
    QString ret = QStringLiteral(
        "        return playerState & linefeed & (name of current track) & linefeed & (artist of current track)");
    if (withArtwork)
        ret += QStringLiteral(" & linefeed & (artwork url of current track)");
    return QStringList{
        QStringLiteral("with timeout of 2 seconds"),
        QStringLiteral("    tell application id \"") + bundleID + QLatin1Char('"'),
        QStringLiteral("        set playerState to player state as string"),
        QStringLiteral("        if playerState is \"stopped\" then return \"stopped\""),
        ret,
        QStringLiteral("    end tell"),
        QStringLiteral("end timeout"),
    }
        .join(QLatin1Char('\n'));
}

std::optional<ReadTrack> parsePlayerReply(const std::optional<QString> &reply)
{
    if (!reply)
        return std::nullopt;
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

QString musicArtworkScript()
{
    return QStringList{
        QStringLiteral("with timeout of 2 seconds"),
        QStringLiteral("    tell application id \"com.apple.Music\""),
        QStringLiteral("        if (count of artworks of current track) is 0 then return missing value"),
        QStringLiteral("        return data of artwork 1 of current track"),
        QStringLiteral("    end tell"),
        QStringLiteral("end timeout"),
    }
        .join(QLatin1Char('\n'));
}

const QStringList &mediaSites()
{
    static const QStringList sites = {
        QStringLiteral("music.youtube.com"), QStringLiteral("youtube.com/watch"), QStringLiteral("youtu.be/"),
        QStringLiteral("open.spotify.com"),  QStringLiteral("soundcloud.com"),
    };
    return sites;
}

QString tabScript(const QString &bundleID, bool safari, const QString &js)
{
    QStringList conditions;
    for (const QString &site : mediaSites())
        conditions << QStringLiteral("u contains \"") + site + QLatin1Char('"');
    const QString call = safari ? QStringLiteral("do JavaScript \"") + js + QStringLiteral("\" in t")
                                : QStringLiteral("execute t javascript \"") + js + QLatin1Char('"');
    const auto line = [](int indent, const QString &text) { return QString(indent, QLatin1Char(' ')) + text; };
    return QStringList{
        line(0, QStringLiteral("with timeout of 4 seconds")),
        line(4, QStringLiteral("tell application id \"") + bundleID + QLatin1Char('"')),
        line(8, QStringLiteral("set found to {}")),
        line(8, QStringLiteral("set jsOff to false")),
        line(8, QStringLiteral("repeat with w in windows")),
        line(12, QStringLiteral("try")),
        line(16, QStringLiteral("-- One request for all of a window's addresses, not one per tab.")),
        line(16, QStringLiteral("set urls to URL of tabs of w")),
        line(16, QStringLiteral("repeat with i from 1 to count of urls")),
        line(20, QStringLiteral("set u to item i of urls")),
        line(20,
             QStringLiteral("if u is not missing value and (") + conditions.join(QStringLiteral(" or ")) + QStringLiteral(") then")),
        line(24, QStringLiteral("try")),
        line(28, QStringLiteral("set t to tab i of w")),
        line(28, QStringLiteral("set end of found to (") + call + QLatin1Char(')')),
        line(24, QStringLiteral("on error errText")),
        line(28, QStringLiteral("if errText contains \"JavaScript\" then set jsOff to true")),
        line(24, QStringLiteral("end try")),
        line(20, QStringLiteral("end if")),
        line(16, QStringLiteral("end repeat")),
        line(12, QStringLiteral("end try")),
        line(8, QStringLiteral("end repeat")),
        line(8, QStringLiteral("if jsOff and (count of found) is 0 then return \"!js-off\"")),
        line(8, QStringLiteral("set savedDelimiters to AppleScript's text item delimiters")),
        line(8, QStringLiteral("set AppleScript's text item delimiters to linefeed")),
        line(8, QStringLiteral("set report to found as text")),
        line(8, QStringLiteral("set AppleScript's text item delimiters to savedDelimiters")),
        line(8, QStringLiteral("return report")),
        line(4, QStringLiteral("end tell")),
        line(0, QStringLiteral("end timeout")),
    }
        .join(QLatin1Char('\n'));
}

TabReply parseTabReply(const std::optional<QString> &reply)
{
    TabReply r;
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

ScriptRequest mediaTabsRequest(const QString &appId, bool safari, ScriptRequest::MediaFn fn, double factor, int ms)
{
    QString js;
    switch (fn) {
    case ScriptRequest::MediaFn::Read:
        js = readerJavaScript();
        break;
    case ScriptRequest::MediaFn::Pause:
        js = pauseJavaScript();
        break;
    case ScriptRequest::MediaFn::Volume:
        js = volumeJavaScript(factor, ms);
        break;
    }
    return ScriptRequest::mediaTabs(tabScript(appId, safari, js), appId, fn, factor, ms, mediaSites());
}

const QString &readerJavaScript()
{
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
    if (image.isString() && image.toString().startsWith(QLatin1String("https://")) && Graphemes::count(image.toString()) <= 499)
        t.artworkURL = image.toString();
    return t;
}

QString readerLine(const QString &title, const QString &artist, bool playing, const QString &artwork)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{
                                               {QStringLiteral("t"), title},
                                               {QStringLiteral("a"), artist},
                                               {QStringLiteral("p"), playing},
                                               {QStringLiteral("i"), artwork},
                                           })
                                 .toJson(QJsonDocument::Compact));
}

QString shortScript(const QString &bundleID, const QString &body)
{
    return QStringLiteral("with timeout of 2 seconds\ntell application id \"") + bundleID + QStringLiteral("\" to ") + body +
        QStringLiteral("\nend timeout");
}

QList<int> fadeLevels(int from, int to)
{
    QList<int> levels;
    for (int i = 1; i <= 12; ++i) {
        const double p = double(i) / 12.0;
        const double s = p * p * (3.0 - 2.0 * p);
        const auto level = roundHalfAwayFromZero(double(from) + double(to - from) * s);
        levels << int(std::clamp<std::int64_t>(level, 0, 100));
    }
    return levels;
}

QString fadeScript(const QString &bundleID, int from, int to, double seconds)
{
    QStringList levels;
    for (int l : fadeLevels(from, to))
        levels << QString::number(l);
    return QStringList{
        QStringLiteral("with timeout of %1 seconds").arg(qint64(std::trunc(seconds)) + 5),
        QStringLiteral("    tell application id \"") + bundleID + QLatin1Char('"'),
        QStringLiteral("        repeat with level in {") + levels.join(QStringLiteral(", ")) + QLatin1Char('}'),
        QStringLiteral("            set sound volume to (contents of level)"),
        QStringLiteral("            delay ") + QString::number(seconds / 12.0, 'f', 3),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end tell"),
        QStringLiteral("end timeout"),
    }
        .join(QLatin1Char('\n'));
}

QString volumeJavaScript(double factor, int ms)
{
    static const QString body = QStringLiteral(
        "(function(f,ms){document.querySelectorAll('video,audio').forEach(function(e){if(e.__sarvelTimer){clearInterval(e.__sarvelTimer);"
        "e.__sarvelTimer=null}if(f<1&&e.__sarvelVol==null)e.__sarvelVol=e.volume;if(e.__sarvelVol==null)return;var a=e.volume,"
        "b=f<1?Math.max(0,e.__sarvelVol*f):e.__sarvelVol,t=Date.now();function done(){e.volume=b;if(f>=1)delete e.__sarvelVol}"
        "if(ms<=0){done();return}e.__sarvelTimer=setInterval(function(){var p=Math.min(1,(Date.now()-t)/ms);if(p>=1){"
        "clearInterval(e.__sarvelTimer);e.__sarvelTimer=null;done();return}e.volume=Math.min(1,Math.max(0,a+(b-a)*p*p*(3-2*p)))},40)})})(");
    QString number = QString::number(factor, 'g', 17);
    // The shortest text that reads back as the same number.
    for (int digits = 1; digits <= 17; ++digits) {
        const QString candidate = QString::number(factor, 'g', digits);
        if (candidate.toDouble() == factor) {
            number = candidate;
            break;
        }
    }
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
    for (int i = 0; i < keep; ++i)
        out.insert(entries.at(i).first, entries.at(i).second);
    return out;
}

} // namespace NowPlayingText
