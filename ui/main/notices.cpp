/*
 * Each overload tries its own way first and falls back only without success, so no toast follows
 * an opened window.
 */
#include "ui/main/notices.h"

#include "app/module_registry.h"
#include "ui/windows/message_boxes.h"

namespace kvn {

void openOrNotice(const std::string& dialog, const QString& name)
{
    // An empty name skips the lookup and leads straight to the toast.
    if (!dialog.empty() && openDialog(dialog))
        return;
    showToast(name + QStringLiteral(": coming in the next build"), 2500);
}

void openOrNotice(const WindowOpeners* openers, HookSlot<void(const QString&)> slot, const QString& argument,
                  const std::string& dialog, const QString& name)
{
    if (const auto& open = hookOf(openers, slot))
        open(argument);
    else
        openOrNotice(dialog, name);
}

}  // namespace kvn
