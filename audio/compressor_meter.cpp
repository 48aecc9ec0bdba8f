/*
 * Sets every history slot to 0; relaxed stores suffice because the object is still under
 * construction.
 */
#include "audio/compressor_meter.h"

namespace kvn {

CompressorMeter::CompressorMeter()
{
    for (int i = 0; i < kHistory; ++i) {
        inputHistory[i].store(0.0f, std::memory_order_relaxed);
        outputHistory[i].store(0.0f, std::memory_order_relaxed);
        reductionHistory[i].store(0.0f, std::memory_order_relaxed);
    }
}

}  // namespace kvn
