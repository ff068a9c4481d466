// The per-account session files: the saved running session, the statistics, the focus steps
// and the notes. Whatever decodes must encode to a file that decodes to the same record.
#include "FuzzCommon.h"

#include "session/SessionRecords.h"

#include <QJsonDocument>

namespace {

QJsonValue reparsed(const QJsonObject &o)
{
    // Going through real text makes the second decode see what a file would hold, not the values
    // still in memory.
    return QJsonDocument::fromJson(QJsonDocument(o).toJson(QJsonDocument::Compact)).object();
}

// T needs a static fromJson that yields an optional, a toJson that yields an object, and an
// equality operator. Input the first decode rejects ends the check quietly.
template <class T> void roundTrip(const QJsonValue &v)
{
    const auto first = T::fromJson(v);
    if (!first)
        return;
    const auto second = T::fromJson(reparsed(first->toJson()));
    Fuzz::require(second.has_value(), "a decoded record writes a file that does not decode");
    Fuzz::require(*first == *second, "a decoded record changes when written and read back");
}

void savedSession(const QJsonValue &v)
{
    const auto first = SavedSession::fromJson(v);
    if (!first)
        return;
    const auto second = SavedSession::fromJson(reparsed(first->toJson()));
    Fuzz::require(second.has_value(), "a saved session writes a file that does not decode");
    // Fields are compared one by one here, so a field added to the record is not checked until it
    // is listed.
    Fuzz::require(first->endDate == second->endDate && first->goal == second->goal &&
                      first->totalSeconds == second->totalSeconds && first->plannedSeconds == second->plannedSeconds &&
                      first->shieldOn == second->shieldOn && first->distractions == second->distractions,
                  "a saved session changes when written and read back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bytes that are not valid JSON give a null document, which is neither object nor array, and
    // the run ends without a check.
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (doc.isObject()) {
        savedSession(doc.object());
        roundTrip<FocusStats>(doc.object());
        // Decoded afresh because roundTrip keeps its record to itself. The map is built only to
        // run the conversion.
        if (const auto stats = FocusStats::fromJson(doc.object()))
            stats->toVariantMap();
    }
    if (doc.isArray()) {
        // Nothing in an element tells which record it is, so each is tried as both; a type that
        // does not accept it returns early.
        for (const QJsonValue &v : doc.array()) {
            roundTrip<MeboMilestone>(v);
            roundTrip<MeboProjectNote>(v);
        }
    }
    return 0;
}
