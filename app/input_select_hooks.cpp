/*
 * Keeps one process-wide set of three callbacks and forwards the public calls to them. Setters
 * replace a callback, so the last one installed wins, and installing an empty function brings back
 * the fallback: an empty kind name or a notice. There is no locking, so installs and calls must
 * share one thread.
 */
#include "app/input_select_hooks.h"

#include "app/startup_hooks.h"

namespace kvn {
namespace {

struct InputSelectHooks {
    std::function<QString(const std::string&)> selectKind;
    std::function<void(const std::string&, bool, bool)> change;
    std::function<void(const std::string&)> designer;
};

InputSelectHooks& inputSelectHooks()
{
    // Built on first call, so a setter works however early it runs.
    static InputSelectHooks installed;
    return installed;
}

}  // namespace

QString inputSelectKind(const std::string& type)
{
    // Calling an empty std::function throws, hence the test first.
    return inputSelectHooks().selectKind ? inputSelectHooks().selectKind(type) : QString();
}

void setInputSelectKind(std::function<QString(const std::string& type)> hook)
{
    inputSelectHooks().selectKind = std::move(hook);
}

void changeInput(const std::string& inputKey, bool confirm, bool modal)
{
    if (inputSelectHooks().change)
        inputSelectHooks().change(inputKey, confirm, modal);
    else
        requestComingNotice(QStringLiteral("Change Input"), 3000);
}

void setChangeInput(std::function<void(const std::string& inputKey, bool confirm, bool modal)> hook)
{
    inputSelectHooks().change = std::move(hook);
}

bool canChangeInput() { return static_cast<bool>(inputSelectHooks().change); }

void openDesigner(const std::string& inputKey)
{
    if (inputSelectHooks().designer)
        inputSelectHooks().designer(inputKey);
    else
        requestComingNotice(QStringLiteral("Layer Designer"), 3000);
}

void setDesignerOpener(std::function<void(const std::string& inputKey)> hook)
{
    inputSelectHooks().designer = std::move(hook);
}

}  // namespace kvn
