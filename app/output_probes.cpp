/*
 * Owns the single probe registry, shared by reference with its callers.
 */
#include "app/output_probes.h"

namespace kvn {

OutputProbes& outputProbes()
{
    static OutputProbes probes;
    return probes;
}

}  // namespace kvn
