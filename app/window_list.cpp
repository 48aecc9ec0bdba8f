#include "app/window_list.h"

namespace kvn {

std::vector<WindowEntry>& windowList()
{
    static std::vector<WindowEntry> entries;
    return entries;
}

bool registerWindowEntry(WindowEntry entry)
{
    windowList().push_back(std::move(entry));
    return true;
}

}  // namespace kvn
