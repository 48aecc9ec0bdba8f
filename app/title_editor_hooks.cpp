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
    const QString text = QStringLiteral("Title Editor: coming in the next build");
    qInfo("%s (input %s)", qUtf8Printable(text), inputKey.c_str());
    requestToast(text, 3000);
}

void setTitleEditorOpener(std::function<void(const std::string& inputKey)> hook) { opener() = std::move(hook); }

}  // namespace kvn
