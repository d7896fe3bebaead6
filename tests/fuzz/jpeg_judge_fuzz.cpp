// libFuzzer target: the walk of a JPEG's coded data fed arbitrary bytes (taken as the stream after
// its start marker). Checks: no crash, no read outside the bytes, and the same verdict when asked
// twice (the walk keeps nothing between two streams).
#include "map/render/jpeg_entropy.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray s("\xFF\xD8", 2);
    s.append(reinterpret_cast<const char*>(data), qsizetype(size));
    const map::JpegJudged first = map::jpeg_entropy_judge(s);
    if (map::jpeg_entropy_judge(s) != first) __builtin_trap();
    return 0;
}
