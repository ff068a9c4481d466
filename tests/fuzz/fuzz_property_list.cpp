// Binary property lists (the container of shortcut files read back from the tool).
#include "FuzzCommon.h"

#include "shield/BinaryPropertyList.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant value = BinaryPropertyList::decode(Fuzz::bytes(data, size));
    if (!value.isValid())
        return 0;
    const QByteArray again = BinaryPropertyList::encode(value);
    Fuzz::require(!again.isEmpty(), "a decoded property list cannot be written");
    Fuzz::require(BinaryPropertyList::decode(again) == value, "a property list changes when written and read back");
    return 0;
}
