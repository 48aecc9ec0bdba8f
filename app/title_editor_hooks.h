#pragma once
// The Title Editor of one input, reached by other windows without including
// it. The Title Editor's module fills the hook from its init on the GUI
// thread; callers go through openTitleEditor.
#include <functional>
#include <string>

namespace kvn {

// Shows and raises the Title Editor of the input with `inputKey`. Until an
// editor is installed it shows the notice "Title Editor: coming in the next
// build".
void openTitleEditor(const std::string& inputKey);
void setTitleEditorOpener(std::function<void(const std::string& inputKey)> hook);

}  // namespace kvn
