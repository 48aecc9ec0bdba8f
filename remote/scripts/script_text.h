#pragma once
// What the runner does to a script's text before an engine sees it: picks
// its language, turns function lines into calls and drops "await". Any
// thread; pure text work.
#include <functional>
#include <string>

namespace kvn {

enum class ScriptLanguage { JavaScript, FunctionLines, VbNet };

// The language a text is written in, by its first comment and its words.
ScriptLanguage scriptLanguage(const std::string& text);

// The text as a JSON string literal; non-ASCII characters unchanged.
std::string jsonQuote(const std::string& text);

// Every line is a comment, "Function=..." or "Sleep N", and one is a call.
bool isFunctionList(const std::string& text);
// One API.Function(...) or Sleep(...) statement per function line.
std::string functionListToScript(const std::string& text);

// Every "await" followed by white space taken out, string literals included.
std::string stripAwait(const std::string& script);

// The translator of VB.NET scripts (UTF-8 in, JavaScript out); the program
// sets it where it has one. Without it the text is evaluated as it is, and
// VB.NET that is not also JavaScript fails with the engine's syntax error.
using VbTranslator = std::function<std::string(const std::string& vb)>;
void setVbTranslator(VbTranslator translator);
// The installed translator's JavaScript for a VB.NET text; the text as it
// stands without one. Await is left in.
std::string translateVb(const std::string& vb);

// The JavaScript a script text runs as: routed by language, await stripped.
std::string scriptToJavaScript(const std::string& text);

}  // namespace kvn
