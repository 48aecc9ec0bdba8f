/*
 * Keeps one list in a function-local static and moves new entries into it.
 */
#include "app/window_list.h"

namespace kvn {

WindowList& windowList()
{
    static WindowList entries;
    return entries;
}

bool registerWindowEntry(WindowEntry entry)
{
    return windowList().add(std::move(entry));
}

}  // namespace kvn
