#include "app/status_widgets.h"

namespace kvn {

std::vector<StatusWidgetFactory>& statusWidgetRegistry()
{
    static std::vector<StatusWidgetFactory> factories;
    return factories;
}

}  // namespace kvn
