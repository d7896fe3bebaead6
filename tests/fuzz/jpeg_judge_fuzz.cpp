// libFuzzer target: the walk of a JPEG's coded data fed arbitrary bytes (taken as the stream after
// its start marker). Checks: no crash, no read outside the bytes, the same verdict when asked
// twice (the walk keeps nothing between two streams), and stray bytes of a whole stream given in
// order, within the stream, never empty and never holding 0xFF.
#include "map/render/jpeg_entropy.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray s("\xFF\xD8", 2);
    s.append(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::pair<qsizetype, qsizetype>> stray;
    const map::JpegJudged first = map::jpeg_entropy_judge(s, &stray);
    if (map::jpeg_entropy_judge(s) != first) __builtin_trap();
    qsizetype at = 0;
    for (const auto& [from, to] : stray) {
        if (first != map::JpegJudged::whole || from < at || to <= from || to > s.size()) __builtin_trap();
        for (qsizetype i = from; i < to; ++i)
            if (uint8_t(s[i]) == 0xFF) __builtin_trap();
        at = to;
    }
    return 0;
}
