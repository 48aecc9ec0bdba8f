#pragma once
// One evaluation in a script engine and what the harness reports of it.
#include <QString>

class QJSEngine;

namespace kvn::harness {

struct ScriptOutcome {
    bool error = false;  // a syntax error or an uncaught throw of any value
    bool undefined = false;
    QString text;        // the completion value or the error, as text
};

// Evaluates `code` in `engine` with its first line numbered 1.
ScriptOutcome evaluateIn(QJSEngine& engine, const QString& code, const QString& fileName);

}  // namespace kvn::harness
