#include "sources/network_source_lists.h"

namespace kvn {

SourceListHook& ndiSourceList()
{
    static SourceListHook hook;
    return hook;
}

SourceListHook& omtSourceList()
{
    static SourceListHook hook;
    return hook;
}

}  // namespace kvn
