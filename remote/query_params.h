#pragma once
// Parameter texts of network function calls: one spelling per key and form
// decoding. Any thread.
#include <functional>
#include <string>
#include <string_view>

namespace kvn {
struct FunctionCall;
}

namespace kvn::net {

// The canonical spelling of a parameter key: the common keys in any letter
// case ("function" -> "Function", "xmltext" -> "XMLTEXT", "xpath" ->
// "XPath", ...); any other key with its first byte upper-cased (ASCII).
std::string canonicalKey(std::string_view key);

// Form decoding: "+" is a blank, "%" and two hexadecimal digits the byte of
// that value; a "%" without two hexadecimal digits after it is kept as it
// is. Ill-formed UTF-8 in the result is replaced (validUtf8).
std::string urlDecode(std::string_view text);

// Calls `take` with every parameter of a form-encoded text ("a=1&b=2") in
// order, key and value decoded; segments with an empty key are skipped, a
// segment without "=" has the empty value.
void forEachParam(std::string_view text, const std::function<void(std::string key, std::string value)>& take);

// Sets the parameters of a form-encoded text ("a=1&b=2") in `call`: keys and
// values decoded, keys canonical, the last of equal keys wins; segments with
// an empty key are skipped, a segment without "=" sets its key to the empty
// text. Parameters not named in the text are kept.
void parseQuery(std::string_view query, FunctionCall& call);

}  // namespace kvn::net
