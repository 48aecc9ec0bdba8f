#pragma once
// The presenter's controller windows exist at most once: the opener builds
// the window on first use, switches it to the input it is given (an empty
// key keeps the current one), then shows, raises and focuses it. GUI thread.
#include <QPointer>
#include <QWidget>

#include <string>

namespace kvn::presenter {

template <typename Controller, typename Make>
void openController(QPointer<Controller>& slot, Make make, const std::string& inputKey)
{
    if (!slot)
        slot = make();
    if (!inputKey.empty())
        slot->setInput(inputKey);
    slot->show();
    slot->raise();
    slot->activateWindow();
    slot->setFocus(Qt::OtherFocusReason);
}

}  // namespace kvn::presenter
