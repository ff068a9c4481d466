#include "CanvasFeed.h"

#include "CanvasAddress.h"
#include "HtmlText.h"
#include "platform/Worker.h"
#include "platform/IcalCodec.h"
#include "platform/WallTime.h"

#include "network/HttpClient.h"
#include "shield/AppBlockingManager.h"

#include <QStringDecoder>
#include <QTimeZone>

#include <libical/ical.h>

namespace {

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The last property of a kind wins, as a later line replaces an earlier one.
icalproperty *lastProperty(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *last = nullptr;
    for (icalproperty *p = icalcomponent_get_first_property(event, kind); p; p = icalcomponent_get_next_property(event, kind))
        last = p;
    return last;
}

QDateTime endOfDay(const QDate &day)
{
    return WallTime::at(day, QTime(23, 59));
}

std::optional<QDateTime> parseDate(icalproperty *prop)
{
    if (!prop)
        return std::nullopt;
    icalvalue *value = icalproperty_get_value(prop);
    if (!value)
        return std::nullopt;
    const icalvalue_kind kind = icalvalue_isa(value);
    if (kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE)
        return std::nullopt;
    const icaltimetype t = kind == ICAL_DATE_VALUE ? icalvalue_get_date(value) : icalvalue_get_datetime(value);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return std::nullopt;
    const QDate day(t.year, t.month, t.day);
    if (!day.isValid())
        return std::nullopt;
    if (t.is_date)
        return endOfDay(day);
    const QTime time(t.hour, t.minute, t.second);
    if (!time.isValid())
        return std::nullopt;
    if (icaltime_is_utc(t))
        return QDateTime(day, time, QTimeZone::utc());
    QString tzid;
    if (icalparameter *param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER))
        tzid = text(icalparameter_get_tzid(param));
    while (tzid.startsWith(QLatin1Char('"')))
        tzid.remove(0, 1);
    while (tzid.endsWith(QLatin1Char('"')))
        tzid.chop(1);
    if (!tzid.isEmpty()) {
        const QTimeZone zone(tzid.toUtf8());
        if (zone.isValid())
            return WallTime::at(day, time, zone);
    }
    return WallTime::at(day, time);
}

// libical drops a property whose value it cannot read and leaves an error note in its place.
bool droppedProperty(icalcomponent *event, const char *name)
{
    const QString marker = QStringLiteral(" %1 property").arg(QLatin1String(name));
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
        if (text(icalproperty_get_xlicerror(p)).contains(marker))
            return true;
    }
    return false;
}

// "\n" and "\N" became line breaks when libical read the text; the title wants spaces there.
QString oneLine(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// The details keep the feed's own escaping of backslashes: libical hands back the text with
// every escape undone, so its escapes are written again and only line breaks, commas and
// semicolons are undone.
QString detailsText(const QString &unescaped)
{
    QString feedText;
    feedText.reserve(unescaped.size() + 8);
    for (const QChar c : unescaped) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';'))
            feedText += QLatin1Char('\\');
        if (c == QLatin1Char('\n'))
            feedText += QLatin1String("\\n");
        else
            feedText += c;
    }
    feedText.replace(QLatin1String("\\n"), QLatin1String("\n"), Qt::CaseInsensitive);
    feedText.replace(QLatin1String("\\,"), QLatin1String(","));
    feedText.replace(QLatin1String("\\;"), QLatin1String(";"));
    return feedText;
}

std::optional<CanvasAssignment> assignmentFrom(icalcomponent *event)
{
    icalproperty *uid = lastProperty(event, ICAL_UID_PROPERTY);
    if (!uid)
        return std::nullopt;
    const QString id = text(icalproperty_get_uid(uid));
    if (!id.contains(QLatin1String("assignment")))
        return std::nullopt;
    icalproperty *summaryProp = lastProperty(event, ICAL_SUMMARY_PROPERTY);
    if (!summaryProp)
        return std::nullopt;

    CanvasAssignment a;
    a.id = id;
    const QString summary = oneLine(text(icalproperty_get_summary(summaryProp)));
    const qsizetype open = summary.lastIndexOf(QLatin1String(" ["));
    if (summary.endsWith(QLatin1Char(']')) && open >= 0) {
        a.title = summary.left(open);
        a.courseName = summary.mid(open + 2, summary.size() - open - 3);
    } else {
        a.title = summary;
    }
    // A start that cannot be read means no due date; the end is tried only without a start.
    if (icalproperty *start = lastProperty(event, ICAL_DTSTART_PROPERTY))
        a.dueDate = parseDate(start);
    else if (!droppedProperty(event, "DTSTART"))
        a.dueDate = parseDate(lastProperty(event, ICAL_DTEND_PROPERTY));
    if (icalproperty *url = lastProperty(event, ICAL_URL_PROPERTY)) {
        const QUrl parsed(text(icalproperty_get_url(url)), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.isRelative())
            a.htmlURL = parsed.toString();
    }
    QString description;
    if (icalproperty *d = lastProperty(event, ICAL_DESCRIPTION_PROPERTY))
        description = text(icalproperty_get_description(d));
    a.videoIDs = AppBlockingManager::youTubeVideoIDs(oneLine(description));
    a.details = HtmlText::plainText(detailsText(description), HtmlText::detailsLimit);
    return a;
}

void collectEvents(icalcomponent *component, QList<CanvasAssignment> &out)
{
    const icalcomponent_kind kind = icalcomponent_isa(component);
    if (kind == ICAL_VEVENT_COMPONENT) {
        if (auto a = assignmentFrom(component))
            out.append(*a);
        return;
    }
    if (kind != ICAL_VCALENDAR_COMPONENT && kind != ICAL_XROOT_COMPONENT)
        return;
    // Only events at the calendar's own level: an alarm or other part nested inside an event
    // never lends the event its properties.
    for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        collectEvents(c, out);
}

// At most this much of one (unfolded) line reaches libical, whose time grows with the square of
// a line's length: a longer line is cut, at a character's edge.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

QByteArray cutLine(const QByteArray &line)
{
    if (line.size() <= kMaxLineBytes)
        return line;
    qsizetype end = kMaxLineBytes;
    // Never inside a UTF-8 sequence.
    while (end > 0 && (uchar(line.at(end)) & 0xC0) == 0x80)
        --end;
    QByteArray cut = line.left(end);
    // Nor inside an escape: an odd run of backslashes at the end loses its last.
    qsizetype slashes = 0;
    while (slashes < cut.size() && cut.at(cut.size() - 1 - slashes) == '\\')
        ++slashes;
    if (slashes % 2 == 1)
        cut.chop(1);
    return cut;
}

// The feed's closed events, each as a calendar of its own, in feed order: a "BEGIN:VEVENT" while
// an event is open drops the open one, as does the end of the text; an "END:VEVENT" with none
// open is ignored. (libical would instead nest what follows inside the open event, and lose
// every later event with it.) NUL bytes are dropped, since libical's text ends at the first, and
// every line is cut to its bound.
QList<QByteArray> closedEvents(const QByteArray &bytes)
{
    QByteArray text = bytes;
    text.removeIf([](char c) { return c == '\0'; });
    text.replace("\r\n", "\n");
    text.replace("\n ", "");
    text.replace("\n\t", "");
    QList<QByteArray> out;
    QByteArray open;
    bool isOpen = false;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (line == "BEGIN:VEVENT") {
            open = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
            isOpen = true;
        } else if (line == "END:VEVENT") {
            if (!isOpen)
                continue;
            open += "END:VEVENT\r\nEND:VCALENDAR\r\n";
            out.append(open);
            open.clear();
            isOpen = false;
        } else if (isOpen) {
            open += cutLine(line);
            open += "\r\n";
        }
    }
    return out;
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

QList<CanvasAssignment> parseCalendarFeed(const QByteArray &bytes)
{
    QList<CanvasAssignment> out;
    for (const QByteArray &event : closedEvents(bytes)) {
        // The process's one calendar lock is held for one event at a time: a reminder saved on
        // the main thread waits for one bounded event, never for a whole feed.
        const IcalCodec::Lock lock;
        icalcomponent *root = icalparser_parse_string(event.constData());
        if (!root)
            continue;
        collectEvents(root, out);
        icalcomponent_free(root);
    }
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
