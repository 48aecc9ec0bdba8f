#include "app/input_select_hooks.h"

#include "app/startup_hooks.h"

namespace kvn {
namespace {

struct Hooks {
    std::function<QString(const std::string&)> selectKind;
    std::function<void(const std::string&, bool, bool)> change;
    std::function<void(const std::string&)> designer;
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

}  // namespace

QString inputSelectKind(const std::string& type)
{
    return hooks().selectKind ? hooks().selectKind(type) : QString();
}

void setInputSelectKind(std::function<QString(const std::string& type)> hook)
{
    hooks().selectKind = std::move(hook);
}

void changeInput(const std::string& inputKey, bool confirm, bool modal)
{
    if (hooks().change)
        hooks().change(inputKey, confirm, modal);
    else
        requestComingNotice(QStringLiteral("Change Input"), 3000);
}

void setChangeInput(std::function<void(const std::string& inputKey, bool confirm, bool modal)> hook)
{
    hooks().change = std::move(hook);
}

bool canChangeInput() { return static_cast<bool>(hooks().change); }

void openDesigner(const std::string& inputKey)
{
    if (hooks().designer)
        hooks().designer(inputKey);
    else
        requestComingNotice(QStringLiteral("Layer Designer"), 3000);
}

void setDesignerOpener(std::function<void(const std::string& inputKey)> hook)
{
    hooks().designer = std::move(hook);
}

}  // namespace kvn
