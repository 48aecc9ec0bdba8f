/*
 * Decides at start which preset opens, using a marker file that exists while the program runs and
 * is removed at a clean shutdown. runCrashRecovery gathers the facts, lets planRecovery choose
 * without touching files, writes the new marker and queues the action on the event loop. A marker
 * found at start therefore means the previous run did not end cleanly.
 */
#include "app/crash_recovery.h"

#include "app/command_line.h"
#include "app/log.h"
#include "app/startup_hooks.h"
#include "model/bounded_file.h"
#include "model/folders.h"
#include "model/presets.h"
#include "platform/private_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace kvn {

namespace {
// Written after the process number by a run that recovers the Last Preset, and searched for by the
// next start.
const char* const kRecoveredWord = "recovered";
constexpr int kRecoveredToastMs = 8000;
constexpr int kEmptyToastMs = 10000;
// The marker holds a process number and a word.
constexpr qint64 kMaxMarkerBytes = 4096;

// Replaced whole, owner-only (one left by an older version may be wider):
// an open of what is there could wait on a pipe for good.
void writeMarker(const QByteArray& content) { writePrivateFile(runningMarkerPath(), content); }

RecoveryFacts gatherFacts(const CommandLine& line)
{
    RecoveryFacts facts;
    const QString marker = runningMarkerPath();
    facts.markerExisted = QFile::exists(marker);
    // Read at start on the GUI thread: a pipe in its place must not hold it.
    if (facts.markerExisted)
        facts.markerContent = tryReadBoundedFile(marker, kMaxMarkerBytes).value_or(QByteArray());
    facts.preset = line.presetChoice();
    facts.openLast = line.openLast;
    facts.lastPresetExists = QFile::exists(Presets::lastPath());
    facts.pid = QCoreApplication::applicationPid();
    return facts;
}

// Runs once control returns to the event loop, and not at all if `context` is destroyed first.
void queue(QObject* context, std::function<void()> action)
{
    QTimer::singleShot(0, context, std::move(action));
}
}  // namespace

RecoveryPlan planRecovery(const RecoveryFacts& facts)
{
    // A marker that could not be read has empty content, so it counts as a first unclean end.
    const bool recoveredBefore = facts.markerExisted && facts.markerContent.contains(kRecoveredWord);
    // A preset named on the command line or --open-last rules recovery out, even after an unclean
    // end.
    const bool lastAvailable =
        facts.preset.isEmpty() && !facts.openLast && facts.markerExisted && facts.lastPresetExists;
    RecoveryPlan plan;
    plan.marker = QByteArray::number(facts.pid);
    // Process 4711 recovering writes "4711 recovered". If it crashes early, the next start finds
    // the word, starts empty and writes only its own number, so an unclean end of that run leads
    // to a recovery again.
    if (lastAvailable && !recoveredBefore)
        plan.marker += QByteArray(" ") + kRecoveredWord;
    if (!facts.preset.isEmpty())
        plan.action = RecoveryPlan::Action::OpenPreset;
    else if (facts.openLast)
        plan.action = RecoveryPlan::Action::OpenLastPreset;
    else if (lastAvailable)
        plan.action = recoveredBefore ? RecoveryPlan::Action::StartEmpty : RecoveryPlan::Action::RecoverLastPreset;
    return plan;
}

QString runningMarkerPath()
{
    return dataFolder() + QStringLiteral("/running");
}

void runCrashRecovery(const CommandLine& line, QObject* context, int recoveryWindowMs)
{
    // Must come before writeMarker: afterwards a marker exists whatever happened to the last run.
    const RecoveryFacts facts = gatherFacts(line);
    const RecoveryPlan plan = planRecovery(facts);
    // Written before anything opens, so a crash while the Last Preset loads still leaves the word
    // behind and the next start does not load it again.
    writeMarker(plan.marker);
    switch (plan.action) {
    case RecoveryPlan::Action::OpenPreset:
        // The path is captured by copy, since `facts` is gone when the action runs.
        queue(context, [preset = facts.preset] { requestOpenPresetFile(preset); });
        break;
    case RecoveryPlan::Action::OpenLastPreset:
        queue(context, [] { requestOpenLastPreset(); });
        break;
    case RecoveryPlan::Action::StartEmpty:
        logWarning(QStringLiteral("Kavren did not quit normally twice: the Last Preset is not opened by itself"));
        queue(context, [] {
            requestToast(QStringLiteral("Kavren did not close normally twice in a row: it starts empty. "
                                        "Preset ▸ Last opens the Last Preset"),
                         kEmptyToastMs);
        });
        break;
    case RecoveryPlan::Action::RecoverLastPreset:
        logWarning(QStringLiteral("Kavren did not quit normally last time: opening the Last Preset"));
        queue(context, [] {
            requestOpenLastPreset();
            requestToast(QStringLiteral("Kavren did not close normally last time: the Last Preset is open "
                                        "again (Preset ▸ New starts empty)"),
                         kRecoveredToastMs);
        });
        // Once the run has lasted this long the word is dropped: with the default 60000 ms, a
        // crash after two minutes counts as a first one and recovers again.
        QTimer::singleShot(recoveryWindowMs, context, [pid = facts.pid] { writeMarker(QByteArray::number(pid)); });
        break;
    case RecoveryPlan::Action::Nothing:
        break;
    }
}

void removeRunningMarker()
{
    // If the marker stays, the next start takes this run for an unclean end.
    QFile::remove(runningMarkerPath());
}

}  // namespace kvn
