#pragma once
// The module "uifunctions": the main window's panels and the input preview
// windows as named functions ("AudioMixerShowHide", "ListShowHide",
// "TransitionPanelShowHide", "CallManagerShowHide", "InputPreviewShow",
// "InputPreviewHide", "InputPreviewShowHide"), so that shortcuts, scripts,
// the web API and macros can show and hide them. GUI thread only.
#include <QPointer>

#include <map>
#include <string>

namespace kvn {

class Engine;
class GLView;
struct FunctionCall;

// The module's function handler on `engine`'s show: true for its seven
// names (failures thrown as kvn::ApiError), false for every other name.
bool handleUiFunction(Engine& engine, const std::string& name, const FunctionCall& call);

// Shows (raises when open) or closes the preview window of `engine`'s input.
void showInputPreview(Engine& engine, const std::string& key, bool show);

// The preview windows this module opened, by input key; an entry is alive
// while its pointer is not null.
std::map<std::string, QPointer<GLView>>& inputPreviews();

}  // namespace kvn
