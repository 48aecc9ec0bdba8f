#pragma once
// Which field of a title a call addresses, and the title presets: shared by
// the title functions and by "SelectIndex" on a title input.
#include "model/function_call.h"

namespace kvn {

struct InputState;
struct TitleField;

// The field the call's "SelectedName" (exact name ignoring ASCII case, then
// the base name without ".Text", ".Source", ".Fill.Color" or ".Color"), else
// its "SelectedIndex" (from 0), else the first Text field addresses; null
// when the input has no title state or no field matches. Throws ApiError
// when "SelectedIndex" is outside the fields.
TitleField* findTitleField(InputState& input, const FunctionCall& call);

// Applies preset `index` (from 0) to the fields it names and remembers it as
// selected. Nothing without a title state; throws ApiError, before changing
// anything, when the title has no such preset. A preset that is not a JSON
// object of texts stops where it stops being one.
void applyTitlePreset(InputState& input, long long index);

}  // namespace kvn
