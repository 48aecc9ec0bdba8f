#pragma once
// The Edit Script dialog's decisions as pure functions: the language a
// text is read in, what picking the other language does to it, the name of
// a new script, the names that clash, the log as the output pane shows it,
// and the syntax check of Test, which compiles and never runs. Any thread.
#include "model/control_settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kvn {

// JavaScript when the text begins with a "// js" line (any case, after
// blank space), or uses const, let, await, => or function (case matters)
// without Dim or End If (any case); else VB.NET.
bool looksLikeJavaScript(const QString& text);

// What picking a language in the selector does to the editor's text.
struct LanguagePick {
    enum class Outcome {
        Unchanged,  // the rule already reads it so
        Converted,  // `text` is the new text
        Refused,    // JavaScript by its keywords: it cannot be VB.NET
    };
    Outcome outcome = Outcome::Unchanged;
    QString text;
};
LanguagePick pickLanguage(const QString& text, bool javaScript);

// "Script<N>" with the smallest N from 1 that no script's name has, any case.
QString newScriptName(const std::vector<UserScript>& scripts);
// Whether another script (another id) has `name`, any case.
bool scriptNameTaken(const std::vector<UserScript>& scripts, const std::string& id, const QString& name);

// The log lines as HTML: green where a line says "no errors found", red
// where it says "error", grey otherwise; "No output" for none.
QString scriptLogHtml(const QStringList& lines);

// A syntax error of Test, its line counted from the script's first line.
struct ScriptSyntaxError {
    QString message;
    int line = 1;
};
// The text as the runner would get it (VB.NET translated, await taken
// out), compiled as a function body in an engine of its own: the first
// error, or nothing. Nothing of the text runs, whatever it holds.
std::optional<ScriptSyntaxError> checkScriptSyntax(const QString& text);

}  // namespace kvn
