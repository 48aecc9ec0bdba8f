#include "sources/catalog.h"

namespace kvn {

Catalog::ListHook& Catalog::virtualSetsHook()
{
    static ListHook hook;
    return hook;
}

}  // namespace kvn
