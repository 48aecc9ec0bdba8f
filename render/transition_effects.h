#pragma once
// The transition effects by the numbers the render plans and the transition
// program use: positions in the transition effect table.
#include <string_view>

namespace kvn {

// The name's position in the table; 0 ("Fade") when it is not a row.
int effectIndex(std::string_view name);
// The name at a number held to the table.
std::string_view effectName(int number);

}  // namespace kvn
