#include "platform/denormals.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace kvn {

namespace {

#if defined(__SSE__) || defined(__x86_64__)
constexpr unsigned kFlushToZero = 0x8000;       // MXCSR.FTZ: denormal results become 0
constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR.DAZ: denormal operands read as 0
constexpr unsigned kBoth = kFlushToZero | kDenormalsAreZero;
#elif defined(__aarch64__)
constexpr unsigned long kFpcrFlushToZero = 1ul << 24;
#endif

}  // namespace

void flushDenormalsToZero()
{
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(_mm_getcsr() | kBoth);
#elif defined(__aarch64__)
    unsigned long fpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    asm volatile("msr fpcr, %0" : : "r"(fpcr | kFpcrFlushToZero));
#endif
}

bool denormalsFlushed()
{
#if defined(__SSE__) || defined(__x86_64__)
    return (_mm_getcsr() & kBoth) == kBoth;
#elif defined(__aarch64__)
    unsigned long fpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return (fpcr & kFpcrFlushToZero) != 0;
#else
    return false;
#endif
}

}  // namespace kvn
