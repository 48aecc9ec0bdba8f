#pragma once
// The module "uifunctions": the main window's panels and the input preview
// windows as named functions ("AudioMixerShowHide", "ListShowHide",
// "TransitionPanelShowHide", "InputPreviewShow",
// "InputPreviewHide", "InputPreviewShowHide"), so that shortcuts, scripts,
// the web API and macros can show and hide them. GUI thread only.
#include <QPointer>

#include <map>
#include <string>
#include <vector>

namespace kvn {

class Engine;
class MonitorView;
struct FunctionRegistration;

// The module's seven functions; their failures are thrown as kvn::ApiError.
std::vector<FunctionRegistration> uiFunctions();

// Shows (raises when open) or closes the preview window of `engine`'s input.
void showInputPreview(Engine& engine, const std::string& key, bool show);

// The preview windows this module opened, by input key; an entry is alive
// while its pointer is not null.
std::map<std::string, QPointer<MonitorView>>& inputPreviews();

}  // namespace kvn
