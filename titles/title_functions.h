#pragma once
// The hidden title functions ("__TitleSet", "__TitleRender", "__TitleSheet",
// "__TitleEditorGrab", "__TitleDesignerGrab") and the title dialogs.
#include <vector>

namespace kvn {
class Engine;
struct FunctionRegistration;
}

namespace kvn::titles {

// The five hidden functions' registrations. A picture that cannot be drawn
// or saved throws kvn::ApiError.
std::vector<FunctionRegistration> hiddenFunctions();
void openDesignerDialog();
// The Title Editor of the title input in `engine`'s Preview.
void openEditorDialog(Engine& engine);

}  // namespace kvn::titles
