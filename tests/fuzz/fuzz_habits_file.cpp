// The habits file: what decodes must encode to a file that decodes to the same content.
#include "FuzzCommon.h"

#include "habits/HabitStore.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto first = HabitStore::StoredFile::decode(Fuzz::bytes(data, size));
    if (!first)
        return 0;
    const auto second = HabitStore::StoredFile::decode(first->encode());
    Fuzz::require(second.has_value(), "a decoded habits file writes a file that does not decode");
    Fuzz::require(second->habits == first->habits && second->features == first->features,
                  "a habits file changes when written and read back");
    return 0;
}
