/*
 * Declares the program's options from one table, reads a processed parser into a CommandLine and
 * keeps one copy for the whole process. Start-up registers the options, lets the parser process
 * the arguments, then reads and stores the result; until it is stored, commandLine gives the
 * struct's defaults.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

namespace kvn {

namespace {
struct OptionRow {
    const char* name;
    const char* valueName;  // nullptr: a flag
    const char* defaultValue;
    const char* help;
};

// Each name is repeated as text in readCommandLine, and both places must agree: QCommandLineParser
// only warns about an undeclared name and gives an empty value. The "1500" matches the default of
// `evalWaitMs`, which holds while no line is stored.
const OptionRow kOptions[] = {
    {"user-data", "dir", "", "Folder of the settings, logs and Last Preset (instead of the user's data folder)"},
    {"snapshot", "png", "", "Save a window snapshot (test harness)"},
    {"eval", "js", "", "Run a test script (QJSEngine)"},
    {"eval-wait", "ms", "1500", "Delay before the snapshot (ms)"},
    {"quit-after-snapshot", nullptr, nullptr, "Quit after the snapshot"},
    {"preset", "file", "", "Open a preset at start-up"},
    {"open-last", nullptr, nullptr, "Open the Last Preset at start-up (restart after an update)"},
    {"update-result", "result", "",
     "How the in-app update went (set by the update helper): ok, reboot, cancelled, failed:<code>"},
    {"vst-scan", "path", "", "Describe one VST3 module and exit (the plug-in scanner's child)"},
};

CommandLine& current()
{
    static CommandLine line;
    return line;
}
}  // namespace

QString CommandLine::presetChoice() const
{
    // With --preset a.kavr and the file b.kavr this gives a.kavr, while forwardedFiles gives both,
    // a.kavr first.
    if (!preset.isEmpty())
        return preset;
    return files.isEmpty() ? QString() : files.first();
}

QStringList CommandLine::forwardedFiles() const
{
    QStringList out;
    if (!preset.isEmpty())
        out << preset;
    return out + files;
}

void addCommandLineOptions(QCommandLineParser& parser)
{
    for (const OptionRow& row : kOptions) {
        QCommandLineOption option(QString::fromLatin1(row.name), QString::fromUtf8(row.help));
        // Without a value name the parser takes the option as a flag, so in "--open-last b.kavr"
        // the file stays a positional argument.
        if (row.valueName) {
            option.setValueName(QString::fromLatin1(row.valueName));
            option.setDefaultValue(QString::fromLatin1(row.defaultValue));
        }
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("Preset to open (.kavr, .kavrz, .vmix), as the desktop's \"Open with\" passes it"));
}

CommandLine readCommandLine(const QCommandLineParser& parser)
{
    CommandLine line;
    line.userData = parser.value(QStringLiteral("user-data"));
    line.snapshot = parser.value(QStringLiteral("snapshot"));
    line.eval = parser.value(QStringLiteral("eval"));
    // An absent option gives 1500 through the table's default; "abc" or a number too large for int
    // gives 0, and a negative number passes unchanged.
    line.evalWaitMs = parser.value(QStringLiteral("eval-wait")).toInt(nullptr, 10);
    line.quitAfterSnapshot = parser.isSet(QStringLiteral("quit-after-snapshot"));
    line.preset = parser.value(QStringLiteral("preset"));
    line.openLast = parser.isSet(QStringLiteral("open-last"));
    line.updateResult = parser.value(QStringLiteral("update-result"));
    line.files = parser.positionalArguments();
    return line;
}

const CommandLine& commandLine()
{
    // A reference to the shared copy: a later setCommandLine changes what its holders see.
    return current();
}

void setCommandLine(const CommandLine& line)
{
    current() = line;
}

}  // namespace kvn
