// Hand-written VB.NET scripts (data/vb/<name>.vb) run the way the runner
// runs them: translated, after the prelude, wrapped in the run's function,
// over a recording "__api". Each must leave the trace in <name>.trace: the
// calls with their parameters sorted, the non-zero sleeps, the printed lines
// and the runner's error line; "error * (line N)" leaves the engine's own
// syntax message open.
#include "remote/scripts/script_api.h"
#include "remote/scripts/script_prelude.h"
#include "remote/scripts/scripting.h"
#include "remote/scripts/vb/translate_vbnet.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace kvn {
namespace {

// Runs VB.NET scripts in a JavaScript engine and checks what they do against stored traces. The
// script below defines an "__api" that appends each call to "__trace" and answers queries from
// three fixed inputs, while XML work is passed on to a real object under "__native". traceOf loads
// this, then the prelude, then the translated script, and reads "__trace" back. The tests compare
// those lines with the data files, check that line ends do not alter the translation, and check
// that unsupported constructs stop a script with the right line number.
constexpr const char* kRecordingApi = R"(
var __trace = [];
var __xml = '<vmix><version>27.0</version><inputs>'
    + '<input key="k1" number="1" type="Colour" title="Camera 1" state="Running">Camera 1</input>'
    + '<input key="k2" number="2" type="Colour" title="Camera 2" state="Paused">Camera 2</input>'
    + '<input key="k3" number="3" type="GT" title="Lower Third" state="Paused">Lower Third'
    + '<text index="0" name="Headline.Text">Hello</text></input>'
    + '</inputs><active>1</active><preview>2</preview></vmix>';
var __inputs = [{Number: 1, Title: "Camera 1", Key: "k1", State: "Running"},
                {Number: 2, Title: "Camera 2", Key: "k2", State: "Paused"},
                {Number: 3, Title: "Lower Third", Key: "k3", State: "Paused", fields: {"Headline.Text": "Hello"}}];
var __api = {
    Function: function (fn, a) {
        var params = {}, names = ["Input", "Value", "Duration", "SelectedName", "SelectedIndex", "Mix"];
        var text = function (v) { return v === null || v === undefined ? "" : String(v); };
        if (a !== null && typeof a === "object")
            Object.keys(a).forEach(function (k) { if (text(a[k]) !== "") params[k] = text(a[k]); });
        else
            for (var i = 1; i < arguments.length && i <= names.length; i++)
                if (text(arguments[i]) !== "") params[names[i - 1]] = text(arguments[i]);
        __trace.push("call " + fn + Object.keys(params).sort().map(function (k) {
            return " " + k + "=" + params[k];
        }).join(""));
    },
    XML: function () { return __xml; },
    Sleep: function (ms) { if (ms) __trace.push("sleep " + ms); },
    print: function (s) { __trace.push("print " + s); },
    findInput: function (r) {
        return __inputs.filter(function (i) { return String(i.Number) === r || i.Title === r || i.Key === r; })[0];
    },
    dynamicValue: function (n) { return n === 2 ? "two" : ""; }
};
// XML documents are parsed by a real script API object.
["xmlParse", "xmlFree", "xmlSelect", "xmlInfo", "xmlNodeText"].forEach(function (m) {
    __api[m] = function () { return __native[m].apply(__native, arguments); };
});
)";

QString dataDir() { return QStringLiteral(KVN_TEST_DATA "/vb"); }

// A file that can't be opened reads as empty text, just like an empty file. Without the Text flag
// line ends stay as stored, so a .trace file needs plain "\n": a leftover "\r" would make its
// lines differ.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a VB.NET script leaves when it runs, one trace line each.
QStringList traceOf(const QString& vb)
{
    // A new engine per script means an empty "__trace" and globals that no earlier script has
    // touched. Locals are destroyed in reverse order, so the script API object and the values read
    // below go before the engine.
    QJSEngine engine;
    auto run = std::make_shared<Scripting::Run>();
    ScriptApi native(run, &engine);
    engine.globalObject().setProperty("__native", engine.newQObject(&native));
    if (engine.evaluate(kRecordingApi).isError() || engine.evaluate(scriptPrelude(), "prelude", 1).isError())
        return {"the recording api or the prelude failed"};
    const QString js = QString::fromStdString(translateVbNet(vb.toStdString()));
    const QJSValue result =
        engine.evaluate(QStringLiteral("(function () {\n") + js + QStringLiteral("\n})();"), "kavren-script.js", 1);
    QStringList trace;
    // Function(fn, 2, "", 500) is recorded with " Duration=500 Input=2" after the name: positions
    // map to parameter names, empty values are dropped and the rest is sorted.
    const QJSValue recorded = engine.globalObject().property("__trace");
    for (int i = 0; i < recorded.property("length").toInt(); ++i)
        trace << recorded.property(i).toString();
    // What ran before the failure stays in the trace, and the error is always its last line.
    if (result.isError())
        trace << QStringLiteral("error ") + scriptErrorLine(QStringLiteral("corpus"), result.property("message").toString(),
                                                            result.property("stack").toString(),
                                                            result.property("lineNumber").toInt());
    return trace;
}

// The expected line, or the actual one when it matches an open message.
QString matched(const QString& expected, const QString& actual)
{
    static const QRegularExpression open(QStringLiteral("^error \\* (\\(line \\d+\\))$"));
    const QRegularExpressionMatch m = open.match(expected);
    if (m.hasMatch() && actual.startsWith(QLatin1String("error Script \"corpus\" error: ")) &&
        actual.endsWith(QLatin1Char(' ') + m.captured(1)))
        return actual;
    return expected;
}

QStringList corpus() { return QDir(dataDir()).entryList({QStringLiteral("*.vb")}, QDir::Files, QDir::Name); }

TEST(VbCorpus, EveryScriptLeavesItsTrace)
{
    // A missing or empty data folder gives an empty list, and the loop would then pass without
    // running anything.
    ASSERT_GE(corpus().size(), 20);
    for (const QString& file : corpus()) {
        const QString vb = readText(dataDir() + QLatin1Char('/') + file);
        QString base = file;
        base.chop(3);
        QStringList expected = readText(dataDir() + QLatin1Char('/') + base + QStringLiteral(".trace"))
                                   .split(QLatin1Char('\n'));
        // The newline at the end of a file makes split() return a final empty string. An empty
        // .trace file thus becomes an empty list, which matches a script that leaves nothing.
        while (!expected.isEmpty() && expected.last().isEmpty())
            expected.removeLast();
        const QStringList actual = traceOf(vb);
        // Only the shared length is walked; surplus lines on either side remain and fail the
        // comparison below.
        for (qsizetype i = 0; i < expected.size() && i < actual.size(); ++i)
            expected[i] = matched(expected[i], actual[i]);
        EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString())
            << file.toStdString() << "\n" << translateVbNet(vb.toStdString());
    }
}

TEST(VbCorpus, LineEndsChangeNothingButTheBreaks)
{
    for (const QString& file : corpus()) {
        QString lf = readText(dataDir() + QLatin1Char('/') + file);
        lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const std::string js = translateVbNet(lf.toStdString());
        // One output line per source line is what lets an error's line number in the translation
        // point back to the VB source.
        EXPECT_EQ(std::count(js.begin(), js.end(), '\n'), lf.count(QLatin1Char('\n'))) << file.toStdString();
        // In the failure message end[1] tells the two apart: 10 for "\r\n", and 0, the string's
        // terminator, for "\r".
        for (const char* end : {"\r\n", "\r"}) {
            QString other = lf;
            other.replace(QLatin1Char('\n'), QLatin1String(end));
            EXPECT_EQ(translateVbNet(other.toStdString()), js) << file.toStdString() << " with " << int(end[1]);
        }
    }
}

TEST(VbCorpus, UnsupportedConstructsFailOnTheirOwnLine)
{
    const char* constructs[] = {
        "With sb", "ReDim a(5)", "GoTo done", "done:", "On Error Resume Next", "d = #1/2/2020#",
        "ok = s Like \"a*\"",
    };
    for (const char* construct : constructs) {
        const QString script = QStringLiteral("Dim a(2), d, ok, s As String\nDim sb As New StringBuilder\n"
                                              "Console.WriteLine(1)\n%1\nConsole.WriteLine(2)\n")
                                   .arg(QLatin1String(construct));
        const QStringList trace = traceOf(script);
        ASSERT_FALSE(trace.isEmpty()) << construct;
        EXPECT_TRUE(trace.last().startsWith(QLatin1String("error Script \"corpus\" error: ")) &&
                    trace.last().endsWith(QLatin1String(" (line 4)")))
            << construct << ": " << trace.join(QLatin1Char('|')).toStdString();
        // The script must stop at the construct or before it; whether "print 1" was recorded is
        // left open.
        EXPECT_FALSE(trace.contains(QStringLiteral("print 2"))) << construct;
    }
}

}  // namespace
}  // namespace kvn
