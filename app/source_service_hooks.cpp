#include "app/source_service_hooks.h"

#include "app/startup_hooks.h"

#include <QString>

namespace kvn {
namespace {

struct Hooks {
    std::function<void(const std::string&)> titleEditor;
    std::function<bool(const std::string&)> delaySaving;
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

}  // namespace

void openTitleEditor(const std::string& inputKey)
{
    if (hooks().titleEditor) {
        hooks().titleEditor(inputKey);
        return;
    }
    const QString text = QStringLiteral("Title Editor: coming in the next build");
    qInfo("%s", qUtf8Printable(text));
    requestToast(text, 3000);
}

void setTitleEditorOpener(std::function<void(const std::string& inputKey)> hook)
{
    hooks().titleEditor = std::move(hook);
}

bool isVideoDelaySaving(const std::string& inputKey)
{
    return hooks().delaySaving && hooks().delaySaving(inputKey);
}

void setVideoDelaySavingProbe(std::function<bool(const std::string& inputKey)> hook)
{
    hooks().delaySaving = std::move(hook);
}

}  // namespace kvn
