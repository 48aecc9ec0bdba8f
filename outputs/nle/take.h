#pragma once
// One MultiCorder take at a time: its rate, picture size, folder and name,
// every file the MultiCorder opens and every change of the programme input.
// The outputs drive it when the MultiCorder starts and stops; the stop
// freezes the take as the last take, which the timeline export writes.
// Process-wide, GUI thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace kvn {
class HeldFolder;
class Store;
}

namespace kvn::nle {

struct TakeFile {
    std::string name;   // the input's title, "Output 1", "<source> (WAV)", the bus name
    std::string path;
    std::string key;    // the recorded input's key; empty for outputs and buses
    std::string label;  // the bus label ("Master"); empty otherwise
    bool isProgramOutput = false;
    bool video = false;
    bool audio = false;
    int channels = 2;
};

struct ProgramSwitch {
    double ms = 0;    // take clock
    std::string key;  // the input that became programme; empty: none
};

struct Take {
    double startMs = 0;
    double endMs = 0;
    double fps = 29.97;
    int width = 1920;
    int height = 1080;
    std::string folder;
    // The folder held since the take was judged (app/write_judge.h), where
    // its timelines are written; none: `folder` as it leads when they are.
    std::shared_ptr<const HeldFolder> held;
    std::string name;
    std::vector<TakeFile> files;
    std::vector<ProgramSwitch> switches;  // in time order, the first at 0 ms
};

using ReadyCheck = std::function<bool()>;

// Where an automatic export reports: its timers end with `context` (the
// application when null) and its log lines go to `log`.
struct ExportHost {
    QObject* context = nullptr;
    std::function<void(const std::string& line)> log;
};

// A new current take (a running one is dropped); its programme switches
// follow `store`'s production from now on, each logged to the host, which
// also hosts the take's export.
void beginTake(Store& store, double fps, int width, int height, const std::string& folder, const std::string& name,
               const ExportHost& host = {}, std::shared_ptr<const HeldFolder> held = nullptr);
// Nothing without a current take.
void addTakeFile(const TakeFile& file);
void cancelTake();
// Freezes the current take as the last take; with `exportTimelines` and
// files, exports it once `ready` answers true (see exportWhenReady).
void endTake(bool exportTimelines, ReadyCheck ready);
bool hasTake();
// Writes the last take's timelines now; the paths written.
std::vector<std::string> lastTakeFiles(std::string& error);
// Called on every change of the production: records a change of the
// programme input, in the middle of a transition that led to it.
void recordProgramSwitch();

const std::optional<Take>& currentTake();
const std::optional<Take>& lastTake();
// Tests: forgets both takes.
void resetTakes();
// Tests: the delay before the first readiness check and between checks.
void setCheckIntervalMs(int ms);
int checkIntervalMs();

}  // namespace kvn::nle
