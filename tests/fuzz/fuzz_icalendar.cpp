// One iCalendar item of a calendar folder, as every reader of the event store takes it, and
// a reminder written over it.
#include "FuzzCommon.h"

#include "IcalCodec.h"

#include <QTimeZone>

#include <ctime>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    // A zone whose clocks change, so a repeating reminder is written with its zone named and
    // described.
    qputenv("TZ", "America/New_York");
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = Fuzz::bytes(data, size);
    IcalCodec::kinds(text);
    IcalCodec::uid(text);
    // The window the calendar view asks for: today and the next two weeks.
    const QDateTime start(QDate(2026, 3, 4), QTime(0, 0), QTimeZone::utc());
    const QList<EventStore::Event> events = IcalCodec::events(text, start, start.addDays(14));
    for (const EventStore::Event &e : events)
        Fuzz::require(e.start.isValid() && e.end.isValid(), "an event occurrence without a valid time");

    if (const auto reminder = IcalCodec::reminder(text)) {
        QString why;
        const QByteArray written = IcalCodec::writeReminder(text, *reminder, QStringLiteral("fuzz-uid"), start, &why);
        if (written.isEmpty())
            Fuzz::require(!why.isEmpty(), "a reminder written as nothing without a reason");
        else
            Fuzz::require(IcalCodec::reminder(written).has_value(), "a reminder written back does not read");
    }
    return 0;
}
