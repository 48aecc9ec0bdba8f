#pragma once
// What show control's windows share: at most one window of a kind, and the
// light time and date fields on the dark windows. GUI thread.
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kvn::showctl {

// Raises and activates the window `open` holds, else builds one and keeps it.
inline void raiseOrBuild(QPointer<QWidget>& open, const std::function<QWidget*()>& build)
{
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    open = build();
}

inline constexpr const char* kLightTimeFields =
    "QTimeEdit,QDateEdit{background:#FFFFFF;color:#000000;border:1px solid #7A7A7A;padding:1px 3px;"
    "selection-background-color:#0078D7;selection-color:#fff;}QTimeEdit:disabled,QDateEdit:disabled{"
    "background:#F0F0F0;color:#8A8A8A;}";

}  // namespace kvn::showctl
