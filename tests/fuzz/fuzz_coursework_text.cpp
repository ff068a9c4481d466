// Text from outside that the coursework readers turn into assignments: a calendar feed, a page of
// the Canvas to-do list, and an assignment description.
#include "FuzzCommon.h"

#include "coursework/CanvasFeed.h"
#include "coursework/CanvasRest.h"
#include "coursework/HtmlText.h"
#include "foundation/Graphemes.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    // Each reader gets the same raw bytes and works on its own, so an input that one of them
    // rejects still exercises the others.
    for (const QList<QByteArray> &event : CanvasFeed::closedEvents(bytes)) {
        Fuzz::require(event.size() <= CanvasFeed::maxEventLines, "a feed event past its lines");
        qsizetype eventBytes = 0;
        for (const QByteArray &line : event) {
            Fuzz::require(line.size() <= CanvasFeed::maxLineBytes, "a feed line past its bound");
            eventBytes += line.size();
        }
        // The total adds up line contents only, so line breaks between them do not count towards
        // this bound.
        Fuzz::require(eventBytes <= CanvasFeed::maxEventBytes, "a feed event past its size");
    }
    for (const CanvasAssignment &a : CanvasFeed::parseCalendarFeed(bytes)) {
        Fuzz::require(a.id.contains(QLatin1String("assignment")), "a feed record without an assignment UID");
        // One grapheme above the limit is accepted. The plain text call below follows the same
        // rule: asked for 40, a result of 41 passes and 42 fails.
        Fuzz::require(Graphemes::count(a.details) <= HtmlText::detailsLimit + 1, "feed details over the limit");
    }
    // Both results are dropped, so these two calls only show that parsing gets through the bytes.
    CanvasRest::parseTodo(bytes);
    CanvasRest::parseCourseAssignments(bytes, QStringLiteral("Course"));
    const QString text = HtmlText::plainText(QString::fromUtf8(bytes), 40);
    Fuzz::require(Graphemes::count(text) <= 41, "plain text over its limit");
    return 0;
}
