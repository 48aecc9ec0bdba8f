/*
 * Keeps the getters in a function-local static, built on the first call.
 */
#include "app/window_getters.h"

namespace kvn {

WindowGetterRegistry& windowGetters()
{
    static WindowGetterRegistry getters;
    return getters;
}

}  // namespace kvn
