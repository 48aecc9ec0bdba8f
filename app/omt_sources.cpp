/*
 * Holds one std::function, empty until assigned through the returned reference.
 */
#include "app/omt_sources.h"

namespace kvn {

OmtSourceList& omtSourceList()
{
    static OmtSourceList list;
    return list;
}

}  // namespace kvn
