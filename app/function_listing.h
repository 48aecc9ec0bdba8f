#pragma once
// The order in which the catalogue lists the built-in functions, as editors
// and the web API show them: by category, each category in its own order.
// Only the order lives here: each function, with its category, help and
// handler, is registered by the file that handles it (see
// engine/function_registry.h), and a registered name that is not listed
// here follows the listed ones in registration order.
#include <cstddef>
#include <limits>
#include <string_view>

namespace kvn {

constexpr std::size_t kUnlistedFunction = std::numeric_limits<std::size_t>::max();

// The place of `name` (exact spelling) in the listing; kUnlistedFunction for
// any other name.
std::size_t functionListingRank(std::string_view name);

}  // namespace kvn
