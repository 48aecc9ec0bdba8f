/*
 * Keeps the openers in a function-local static, built on the first call.
 */
#include "app/window_openers.h"

namespace kvn {

WindowOpeners& windowOpeners()
{
    static WindowOpeners openers;
    return openers;
}

}  // namespace kvn
