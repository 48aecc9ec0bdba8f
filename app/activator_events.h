#pragma once
#include <string>
#include <vector>

namespace kvn {

// The 161 state names an activator can follow, in the editor's order.
const std::vector<std::string>& activatorEvents();

}  // namespace kvn
