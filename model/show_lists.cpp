#include "model/show_lists.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(DynamicValues, input, value)
KVN_RECORD(PlayListItem, input, duration)
KVN_RECORD(PlayList, name, items, loop, beginFromSelected, clearOverlays, manual, transition, transitionDuration)

}  // namespace kvn
