#pragma once
// Reading members of the service's JSON without trusting their types: a
// member of another type than expected reads as absent.
#include "model/json.h"

#include <optional>
#include <string>

namespace kvn::telemost {

// The member `key` of an object; a null value when absent or not an object.
const Json& memberOf(const Json& object, const char* key);
// A text member; "" when absent or of another type.
std::string textMember(const Json& object, const char* key);
// A boolean member; nullopt when absent or of another type.
std::optional<bool> flagMember(const Json& object, const char* key);

}  // namespace kvn::telemost
