#include "app/status_widgets.h"

namespace kvn {

StatusWidgetRegistry& statusWidgetRegistry()
{
    static StatusWidgetRegistry tiles;
    return tiles;
}

}  // namespace kvn
