/*
 * Returns the version text that the KVN_VERSION macro supplies at compile time.
 */
#include "app/version.h"

namespace kvn {

const char* appVersion()
{
    return KVN_VERSION;
}

}  // namespace kvn
