#include "harness/script_outcome.h"

#include <QJSEngine>
#include <QStringList>

namespace kvn::harness {

ScriptOutcome evaluateIn(QJSEngine& engine, const QString& code, const QString& fileName)
{
    // A thrown value that is no Error object ("throw 'x'") is only told
    // apart from a plain result by the exception's stack trace.
    QStringList trace;
    const QJSValue result = engine.evaluate(code, fileName, 1, &trace);
    return ScriptOutcome{result.isError() || !trace.isEmpty(), result.isUndefined(), result.toString()};
}

}  // namespace kvn::harness
