#include "app/input_pages.h"

namespace kvn {

std::vector<InputPageEntry>& uiHookRegistry()
{
    static std::vector<InputPageEntry> pages;
    return pages;
}

}  // namespace kvn
