// The OSC address table lists the program's function catalogue, which this
// build does not have: a few functions stand in.
#include "app/function_catalog.h"

namespace kvn {

const std::vector<FunctionInfo>& functionCatalog()
{
    static const std::vector<FunctionInfo> catalogue{
        {"Cut", "Transition", ""}, {"Fade", "Transition", ""}, {"SetInputName", "Input", ""}};
    return catalogue;
}

}  // namespace kvn
