#include "platform/vecstate.h"

namespace platform {

void vector_state_clear()
{
#if defined(__x86_64__) || defined(__i386__)
    // vzeroupper exists only where the processor has AVX.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) __asm__ volatile("vzeroupper");
#endif
}

}   // namespace platform
