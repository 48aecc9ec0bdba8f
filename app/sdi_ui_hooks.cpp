/*
 * Keeps the two SDI hooks in one static struct and forwards each call to its hook, or to a
 * fallback while that hook is empty.
 */
#include "app/sdi_ui_hooks.h"

#include "app/startup_hooks.h"

namespace kvn::sdiui {
namespace {

struct Hooks {
    std::function<QWidget*()> section;
    std::function<void(const QString&)> capabilities;
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

}  // namespace

// Nothing is cached here: each call runs the hook again.
QWidget* settingsSection() { return hooks().section ? hooks().section() : nullptr; }

void setSettingsSection(std::function<QWidget*()> hook) { hooks().section = std::move(hook); }

void showDeviceCapabilities(const QString& deviceKey)
{
    if (hooks().capabilities) {
        hooks().capabilities(deviceKey);
        return;
    }
    requestComingNotice(QStringLiteral("Device capabilities"), 2500, deviceKey);
}

void setShowDeviceCapabilities(std::function<void(const QString& deviceKey)> hook)
{
    hooks().capabilities = std::move(hook);
}

}  // namespace kvn::sdiui
