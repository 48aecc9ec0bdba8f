#include "app/title_editor_hooks.h"

#include "app/startup_hooks.h"

#include <QString>

namespace kvn {
namespace {

std::function<void(const std::string&)>& opener()
{
    static std::function<void(const std::string&)> installed;
    return installed;
}

}  // namespace

void openTitleEditor(const std::string& inputKey)
{
    if (opener()) {
        opener()(inputKey);
        return;
    }
    requestComingNotice(QStringLiteral("Title Editor"), 3000, QStringLiteral("input ") + QString::fromStdString(inputKey));
}

void setTitleEditorOpener(std::function<void(const std::string& inputKey)> hook) { opener() = std::move(hook); }

}  // namespace kvn
