#include "CanvasFeed.h"

#include "CanvasAddress.h"
#include "HtmlText.h"
#include "platform/Worker.h"
#include "platform/WallTime.h"

#include "foundation/LogCategories.h"
#include "network/HttpClient.h"
#include "shield/AppBlockingManager.h"

#include <QHash>
#include <QStringDecoder>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace {

// One content line's name, parameters and value. Quoted parameter values may hold ";" and ":".
struct ContentLine
{
    QByteArray name; // upper case
    QByteArray params; // everything after the name's ";", up to the value's ":"
    QByteArray value;
};

// The place of the first `c` outside double quotes from `from`, or -1.
qsizetype unquoted(QByteArrayView line, char c, qsizetype from = 0)
{
    bool quoted = false;
    for (qsizetype i = from; i < line.size(); ++i) {
        const char x = line.at(i);
        if (x == '"')
            quoted = !quoted;
        else if (x == c && !quoted)
            return i;
    }
    return -1;
}

// The ";" before the value's ":", each starting a parameter; stops counting past `most`.
int parameterCount(QByteArrayView line, int most)
{
    bool quoted = false;
    int count = 0;
    for (const char x : line) {
        if (x == '"')
            quoted = !quoted;
        else if (!quoted && x == ':')
            break;
        else if (!quoted && x == ';' && ++count > most)
            break;
    }
    return count;
}

std::optional<ContentLine> contentLine(const QByteArray &line)
{
    const qsizetype colon = unquoted(line, ':');
    if (colon < 0)
        return std::nullopt;
    const QByteArrayView head(line.constData(), colon);
    const qsizetype semicolon = unquoted(head, ';');
    ContentLine out;
    out.name = head.first(semicolon < 0 ? head.size() : semicolon).toByteArray().toUpper();
    if (out.name.isEmpty())
        return std::nullopt;
    if (semicolon >= 0)
        out.params = head.sliced(semicolon + 1).toByteArray();
    out.value = line.mid(colon + 1);
    return out;
}

QDateTime endOfDay(const QDate &day)
{
    return WallTime::at(day, QTime(23, 59));
}

bool allDigits(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a few decimal digits.
int number(QByteArrayView digits)
{
    int n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

std::optional<QDate> dayOf(QByteArrayView digits)
{
    if (digits.size() != 8 || !allDigits(digits))
        return std::nullopt;
    const QDate day(number(digits.first(4)), number(digits.sliced(4, 2)), number(digits.sliced(6, 2)));
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// The zone named by a "TZID=" parameter (quotes trimmed), when the system knows it.
std::optional<QTimeZone> zoneOf(const QByteArray &params)
{
    qsizetype from = 0;
    while (from <= params.size()) {
        qsizetype end = unquoted(params, ';', from);
        if (end < 0)
            end = params.size();
        const QByteArray piece = params.mid(from, end - from);
        if (piece.toUpper().startsWith("TZID=")) {
            QByteArray name = piece.mid(5);
            while (name.startsWith('"'))
                name.remove(0, 1);
            while (name.endsWith('"'))
                name.chop(1);
            const QTimeZone zone(name);
            return zone.isValid() ? std::optional(zone) : std::nullopt;
        }
        from = end + 1;
    }
    return std::nullopt;
}

// A day alone ("20260314", or VALUE=DATE) is due at 23:59 that day; a time ending in "Z" is UTC;
// any other in the zone its TZID names, else in the computer's.
std::optional<QDateTime> parseDate(const ContentLine &line)
{
    const QByteArray kinds = line.params.toUpper();
    const QByteArray &v = line.value;
    if ((kinds.contains("VALUE=DATE") && !kinds.contains("VALUE=DATE-TIME")) || v.size() == 8) {
        const auto day = dayOf(v);
        return day ? std::optional(endOfDay(*day)) : std::nullopt;
    }
    const bool utc = v.endsWith('Z');
    const QByteArrayView stamp(v.constData(), v.size() - (utc ? 1 : 0));
    if (stamp.size() != 15 || stamp.at(8) != 'T' || !allDigits(stamp.sliced(9)))
        return std::nullopt;
    const auto day = dayOf(stamp.first(8));
    const QTime time(number(stamp.sliced(9, 2)), number(stamp.sliced(11, 2)), number(stamp.sliced(13, 2)));
    if (!day || !time.isValid())
        return std::nullopt;
    if (utc)
        return QDateTime(*day, time, QTimeZone::utc());
    const QDateTime at = [&] {
        if (const auto zone = zoneOf(line.params))
            return WallTime::at(*day, time, *zone);
        return WallTime::at(*day, time);
    }();
    return at.isValid() ? std::optional(at) : std::nullopt;
}

// A text value with its escapes undone: "\n" and "\N" as `lineBreak`, "\,", "\;" and "\\" as the
// character after the backslash; any other backslash stays.
QString unescaped(const QByteArray &value, QChar lineBreak)
{
    const QString text = QString::fromUtf8(value);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\\') && (next == QLatin1Char('n') || next == QLatin1Char('N'))) {
            out += lineBreak;
            ++i;
        } else if (c == QLatin1Char('\\') && (next == QLatin1Char(',') || next == QLatin1Char(';') || next == QLatin1Char('\\'))) {
            out += next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The details keep the feed's own doubled backslashes: only line breaks (in either case),
// commas and semicolons are undone, one after another.
QString detailsText(const QByteArray &value)
{
    QString text = QString::fromUtf8(value);
    text.replace(QLatin1String("\\n"), QLatin1String("\n"), Qt::CaseInsensitive);
    text.replace(QLatin1String("\\,"), QLatin1String(","));
    text.replace(QLatin1String("\\;"), QLatin1String(";"));
    return text;
}

std::optional<CanvasAssignment> assignmentFrom(const QList<QByteArray> &lines)
{
    // A later line of a name replaces an earlier one.
    QHash<QByteArray, ContentLine> props;
    for (const QByteArray &line : lines) {
        if (auto parsed = contentLine(line))
            props.insert(parsed->name, std::move(*parsed));
    }
    const auto uid = props.constFind("UID");
    if (uid == props.cend())
        return std::nullopt;
    const QString id = QString::fromUtf8(uid->value);
    if (!id.contains(QLatin1String("assignment")))
        return std::nullopt;
    const auto summaryProp = props.constFind("SUMMARY");
    if (summaryProp == props.cend())
        return std::nullopt;

    CanvasAssignment a;
    a.id = id;
    const QString summary = unescaped(summaryProp->value, QLatin1Char(' '));
    const qsizetype open = summary.lastIndexOf(QLatin1String(" ["));
    if (summary.endsWith(QLatin1Char(']')) && open >= 0) {
        a.title = summary.left(open);
        a.courseName = summary.mid(open + 2, summary.size() - open - 3);
    } else {
        a.title = summary;
    }
    // A start that cannot be read means no due date; the end is tried only without a start.
    if (const auto start = props.constFind("DTSTART"); start != props.cend())
        a.dueDate = parseDate(*start);
    else if (const auto end = props.constFind("DTEND"); end != props.cend())
        a.dueDate = parseDate(*end);
    if (const auto url = props.constFind("URL"); url != props.cend()) {
        const QUrl parsed(QString::fromUtf8(url->value), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.isRelative())
            a.htmlURL = parsed.toString();
    }
    const QByteArray description = props.value("DESCRIPTION").value;
    a.videoIDs = AppBlockingManager::youTubeVideoIDs(unescaped(description, QLatin1Char(' ')));
    a.details = HtmlText::plainText(detailsText(description), HtmlText::detailsLimit);
    return a;
}

// At most `maxLineBytes` of a line, never cut inside a UTF-8 sequence or an escape.
QByteArray cutLine(QByteArrayView line)
{
    if (line.size() <= CanvasFeed::maxLineBytes)
        return line.toByteArray();
    qsizetype end = CanvasFeed::maxLineBytes;
    while (end > 0 && (uchar(line.at(end)) & 0xC0) == 0x80)
        --end;
    QByteArray cut = line.first(end).toByteArray();
    // An odd run of backslashes at the end loses its last.
    qsizetype slashes = 0;
    while (slashes < cut.size() && cut.at(cut.size() - 1 - slashes) == '\\')
        ++slashes;
    if (slashes % 2 == 1)
        cut.chop(1);
    return cut;
}

bool startsWithNoCase(QByteArrayView line, QByteArrayView prefix)
{
    return line.size() >= prefix.size() && line.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool isValidUtf8(const QByteArray &bytes, QString &decoded)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

namespace CanvasFeed {

std::optional<QUrl> normalizedFeedURL(const QString &pasted)
{
    QString s = pasted.trimmed();
    if (s.startsWith(QLatin1String("webcal://"), Qt::CaseInsensitive))
        s = QStringLiteral("https://") + s.mid(9);
    else if (s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        s = QStringLiteral("https://") + s.mid(7);
    const QUrl url(s, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QList<QList<QByteArray>> closedEvents(const QByteArray &bytes, int *skipped)
{
    QByteArray text = bytes;
    text.removeIf([](char c) { return c == '\0'; });
    text.replace("\r\n", "\n");
    text.replace("\n ", "");
    text.replace("\n\t", "");

    struct Open
    {
        QList<QByteArray> lines;
        int count = 0;
        qsizetype size = 0;
        int depth = 0; // inside a part nested in the event
        bool tooLarge = false;
    };
    QList<QList<QByteArray>> out;
    std::optional<Open> open;
    int past = 0;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + from, end - from);
        from = end + 1;
        if (line.isEmpty())
            continue;
        if (line == "BEGIN:VEVENT") {
            open = Open();
            continue;
        }
        if (line == "END:VEVENT") {
            if (open && open->tooLarge)
                ++past;
            else if (open)
                out.append(std::move(open->lines));
            open.reset();
            continue;
        }
        if (!open || open->tooLarge)
            continue;
        const QByteArray cut = cutLine(line);
        open->size += cut.size();
        if (++open->count > maxEventLines || open->size > maxEventBytes ||
            parameterCount(line, maxLineParameters) > maxLineParameters) {
            open->tooLarge = true;
            open->lines.clear();
            continue;
        }
        // Only the event's own lines: an alarm or other part nested in it lends it nothing.
        if (startsWithNoCase(line, "BEGIN:"))
            ++open->depth;
        else if (startsWithNoCase(line, "END:"))
            open->depth = std::max(0, open->depth - 1);
        else if (open->depth == 0)
            open->lines.append(cut);
    }
    if (skipped)
        *skipped = past;
    return out;
}

QList<CanvasAssignment> parseCalendarFeed(const QByteArray &bytes)
{
    int skipped = 0;
    QList<CanvasAssignment> out;
    for (const QList<QByteArray> &event : closedEvents(bytes, &skipped)) {
        if (auto a = assignmentFrom(event))
            out.append(std::move(*a));
    }
    if (skipped > 0)
        qCWarning(lcCoursework, "CanvasFeed: %d event(s) past the bounds of one event were left out as unreadable", skipped);
    return out;
}

void fetchCalendarFeed(const QUrl &url, QObject *context, std::function<void(Outcome<QList<CanvasAssignment>>)> done,
                       Worker &parsing, WebScheduler *scheduler)
{
    Worker *parser = &parsing;
    using Result = Outcome<QList<CanvasAssignment>>;
    QNetworkRequest request(CanvasAddress::requestURL(url));
    HttpClient::send("GET", request, {}, 15.0, maxFeedBytes, scheduler, context, [context, parser, done](const HttpResult &r) {
        // A feed past its cap is one Sarvel cannot read.
        if (r.tooLarge) {
            done(Result::failure(CanvasError{CanvasError::Kind::Unreadable}));
            return;
        }
        if (const auto transport = CourseworkErrors::transportError(r)) {
            done(Result::failure(r.status == 0 && r.error == QNetworkReply::NoError ? CourseworkError(CanvasError::ofStatus(0))
                                                                                    : CourseworkError(*transport)));
            return;
        }
        if (r.status != 200) {
            done(Result::failure(CanvasError::ofStatus(r.status)));
            return;
        }
        const QByteArray body = r.body;
        parser->run(
            context,
            [body]() {
                QString decoded;
                if (!isValidUtf8(body, decoded) || !decoded.contains(QLatin1String("BEGIN:VCALENDAR")))
                    return Result::failure(CanvasError{CanvasError::Kind::NotACalendarFeed});
                return Result::success(parseCalendarFeed(body));
            },
            done);
    });
}

} // namespace CanvasFeed
