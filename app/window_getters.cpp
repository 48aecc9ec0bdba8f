#include "app/window_getters.h"

namespace kvn {

std::map<QString, WindowGetter>& windowGetters()
{
    static std::map<QString, WindowGetter> getters;
    return getters;
}

bool registerWidgetFactory(const QString& name, WindowGetter getter)
{
    windowGetters()[name] = std::move(getter);
    return true;
}

}  // namespace kvn
