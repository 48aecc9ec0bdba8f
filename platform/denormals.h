#pragma once
// Audio threads flush denormal floats to zero. A level that decays towards
// silence (a meter, a filter's or a reverb's tail) passes through values
// below 1.2e-38 that x86 processors compute up to a hundred times slower
// than normal ones, and nothing audible lives down there.

namespace kvn {

// Flush-to-zero and denormals-are-zero for the calling thread (the MXCSR on
// x86, FPCR.FZ on ARM; nothing elsewhere). Call it first on every thread
// that computes sound.
void flushDenormalsToZero();

// Whether the calling thread flushes them.
bool denormalsFlushed();

}  // namespace kvn
