#pragma once
// The hidden title functions ("__TitleSet", "__TitleRender", "__TitleSheet",
// "__TitleEditorGrab", "__TitleDesignerGrab") and the title dialogs.
#include "model/function_call.h"

#include <string>

namespace kvn::titles {

// The module handler: true for the five names. A picture that cannot be
// drawn or saved throws kvn::ApiError.
bool handle(const std::string& name, const FunctionCall& call);
void openDesignerDialog();
void openEditorDialog();

}  // namespace kvn::titles
