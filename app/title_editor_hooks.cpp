#include "app/title_editor_hooks.h"

#include "app/startup_hooks.h"

namespace kvn {
namespace {

KeyedWindowHook& editorHook()
{
    static KeyedWindowHook installed{QStringLiteral("Title Editor"), 3000, {}};
    return installed;
}

}  // namespace

void openTitleEditor(const std::string& inputKey) { editorHook().open(inputKey); }

void setTitleEditorOpener(std::function<void(const std::string& inputKey)> hook) { editorHook().opener = std::move(hook); }

}  // namespace kvn
