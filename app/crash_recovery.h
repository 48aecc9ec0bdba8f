#pragma once
#include <QByteArray>
#include <QString>

class QObject;

namespace kvn {

struct CommandLine;

// What start-up knows when it decides which preset opens.
struct RecoveryFacts {
    bool markerExisted = false;  // "running" was left by a process that did not quit
    QByteArray markerContent;    // empty when it could not be read
    QString preset;              // --preset, else the first positional file
    bool openLast = false;       // --open-last
    bool lastPresetExists = false;
    qint64 pid = 0;
};

// What the crash-recovery step does.
struct RecoveryPlan {
    enum class Action {
        Nothing,            // the production starts empty
        OpenPreset,         // the preset named on the command line
        OpenLastPreset,     // --open-last
        RecoverLastPreset,  // first unclean end: the Last Preset opens again
        StartEmpty,         // second unclean end in a row: nothing opens by itself
    };
    Action action = Action::Nothing;
    QByteArray marker;  // the new content of "running"
};

RecoveryPlan planRecovery(const RecoveryFacts& facts);

// Data folder + "/running".
QString runningMarkerPath();

// The crash-recovery step of start-up: writes the marker and queues what
// opens on `context`'s event loop. `recoveryWindowMs` later a recovery run
// counts as an ordinary one again. GUI thread.
void runCrashRecovery(const CommandLine& line, QObject* context, int recoveryWindowMs = 60000);

// First step of shutdown: the run ended cleanly.
void removeRunningMarker();

}  // namespace kvn
