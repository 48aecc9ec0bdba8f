#pragma once
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace kvn {

// The program's command line, as read by start-up.
struct CommandLine {
    QString userData;          // --user-data: the data folder override
    QString snapshot;          // --snapshot: test harness window snapshot
    QString eval;              // --eval: test harness script
    int evalWaitMs = 1500;     // --eval-wait: text that is no number gives 0
    bool quitAfterSnapshot = false;
    QString preset;            // --preset
    bool openLast = false;     // --open-last
    QString updateResult;      // --update-result, read by the updater
    QStringList files;         // positional preset files

    // The preset to open at start: --preset, else the first file, else empty.
    QString presetChoice() const;
    // What a second start hands to the running one: --preset first, then
    // every file, each as typed.
    QStringList forwardedFiles() const;
};

// Registers the options (no help or version option: --help is unknown).
void addCommandLineOptions(QCommandLineParser& parser);
// Reads a parser that has processed the arguments.
CommandLine readCommandLine(const QCommandLineParser& parser);

// The command line of this run (empty defaults until start-up set it).
const CommandLine& commandLine();
void setCommandLine(const CommandLine& line);

}  // namespace kvn
