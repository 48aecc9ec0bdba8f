#pragma once
// Reading the JSON a meeting service (or its plug-in) sends without
// trusting its types: a member that is absent, of another JSON type than
// asked for, or of a value that is no object reads as the default; a
// number outside the type asked for too. The one set of such readers for
// every service.
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvn::meeting {

// The member `key` of an object; a null value for anything else.
const Json& memberOf(const Json& object, std::string_view key);
// Whether an object has the member, whatever its value (null included).
bool has(const Json& object, std::string_view key);

std::string textOf(const Json& object, std::string_view key, std::string_view otherwise = {});
bool boolOf(const Json& object, std::string_view key, bool otherwise);
// A boolean member; none when absent or of another type.
std::optional<bool> flagOf(const Json& object, std::string_view key);
std::int32_t intOf(const Json& object, std::string_view key, std::int32_t otherwise);
std::int64_t int64Of(const Json& object, std::string_view key, std::int64_t otherwise);
std::uint64_t uint64Of(const Json& object, std::string_view key, std::uint64_t otherwise);
// A value itself as a 32-bit integer, else the default (array elements).
std::int32_t intValue(const Json& value, std::int32_t otherwise);

// An id a service sends as a string or a number, as text: a number as
// its decimal integer (a fraction cut off); one no 64-bit integer holds,
// and every other type, names nothing ("").
std::string idText(const Json& value);

// Compact, members in byte order of their names, invalid UTF-8 replaced by
// U+FFFD: what the services are sent.
std::string compactJson(const Json& value);

}  // namespace kvn::meeting
