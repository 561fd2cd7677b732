// Fuzz target: the reply of the registration server, whatever it sends.
#include "establishment/Enregistrement.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<int> numero = olmu::numeroEnregistrement(reply);
    // Only a positive number is ever taken as a registration number.
    if (numero && *numero <= 0)
        std::abort();
    return 0;
}
