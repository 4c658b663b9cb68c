// libFuzzer entry point; the check itself lives in FuzzChecks.
#include "FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString problem = FuzzChecks::receivePath(data, size);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "fuzz_receivepath: %s\n", problem.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
