#pragma once
// The built-in function table: the built-in functions by category, each
// category in its own order, as editors and the web API list them. It holds
// names and categories only, and only the order is read from it: each
// function, with its category, help and step, is registered by the file
// that handles it (model/function_registry.h), and a registered name that
// the table does not list follows the listed ones in registration order.
// The program's test of its function list checks that every name here is
// registered under the table's category.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct BuiltinFunctionGroup {
    std::string category;
    std::vector<std::string> names;
};

// The groups in table order.
const std::vector<BuiltinFunctionGroup>& builtinFunctionTable();

constexpr std::size_t kUnlistedFunction = std::numeric_limits<std::size_t>::max();

// The place of `name` (exact spelling) in the table; kUnlistedFunction for
// any other name.
std::size_t functionListingRank(std::string_view name);
// The category the table lists `name` under; empty for any other name.
std::string_view builtinFunctionCategory(std::string_view name);

}  // namespace kvn
