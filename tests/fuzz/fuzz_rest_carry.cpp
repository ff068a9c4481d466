// The tray copy's carry file: what reads must write a file that reads back the same.
#include "FuzzCommon.h"

#include "session/RestCarry.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (!doc.isObject())
        return 0;
    const auto first = RestCarry::fromJson(doc.object());
    if (!first)
        return 0;
    const auto second = RestCarry::fromJson(first->toJson());
    Fuzz::require(second.has_value(), "a carry file that reads writes one that does not");
    Fuzz::require(*second == *first, "a carry file changes when written and read back");
    return 0;
}
