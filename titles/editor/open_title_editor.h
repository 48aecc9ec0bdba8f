#pragma once
// The Title Editor: one window per title input, over the input's title
// state in the store. Callers elsewhere go through kvn::openTitleEditor of
// app/title_editor_hooks.h, which the titles module fills with this.
#include <string>

class QWidget;

namespace kvn {

class Engine;

// Shows and raises the editor of the input with `inputKey`, creating it
// when none is open. An input without a title state gets the toast
// "<title> is not a title" and null; an unknown key null without a word.
// GUI thread.
QWidget* openTitleEditor(Engine& engine, const std::string& inputKey);

}  // namespace kvn
