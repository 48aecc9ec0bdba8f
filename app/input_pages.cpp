/*
 * Holds the one page list in a function-local static, built on first call.
 */
#include "app/input_pages.h"

namespace kvn {

InputPageRegistry& uiHookRegistry()
{
    static InputPageRegistry pages;
    return pages;
}

}  // namespace kvn
