#pragma once
// The argument readers of the SDI test hooks: JSON members read with a
// fallback, never a throw.
#include "model/json.h"

#include <string>

namespace kvn::sdi::hooks {

// The answer {"error": text}.
std::string errorJson(const std::string& text);
// The argument as an object, or null with `error` set.
Json argumentObject(const std::string& arg, std::string& error);
double number(const Json& j, const char* key, double fallback);
// Clamped into int; the fallback when absent or not finite.
int integer(const Json& j, const char* key, int fallback);
bool flag(const Json& j, const char* key);
std::string text(const Json& j, const char* key);

}  // namespace kvn::sdi::hooks
