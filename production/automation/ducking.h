#pragma once
// Audio Ducking: rules in the show lower their target inputs while their
// trigger inputs are loud. Every 20 ms the gain computer measures the
// triggers, ramps each rule's reduction (attack down, hold, release up),
// keeps the deepest reduction per target and hands each target one linear
// gain to the audio engine, which multiplies the fader gain by it. The rules
// live in the show's ext under "ducking". GUI thread.
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvn {
class Store;
struct FunctionRegistration;
}  // namespace kvn

namespace kvn::automation {

struct DuckRule {
    std::string id;
    std::string name = "Voice over music";
    std::vector<std::string> triggers;
    std::vector<std::string> targets;
    double threshold = -35.0;  // dBFS
    double depth = -15.0;      // dB; only its magnitude counts
    double attack = 50.0;      // ms for the full depth down
    double hold = 500.0;       // ms
    double release = 800.0;    // ms for the full depth up
    bool enabled = true;
};

struct DuckRuntime {
    double level = -120.0;     // trigger level of the last tick, dB
    double reduction = 0.0;    // dB, 0 or below
    double holdUntil = -1.0;   // nowMs
    bool ducking = false;      // attack or hold, not releasing
};

// What the ducker reads of and hands to the audio: the process engine's by
// default, fakes in tests.
struct DuckProbe {
    std::function<double(const std::string& key)> inputLevel;  // linear pre-fader peak
    std::function<void(const std::string& key, float gain)> setDuck;
    std::function<float(const std::string& key)> duckGain;
};
DuckProbe engineDuckProbe();

class Ducker final : public QObject {
public:
    static Ducker& instance();
    Ducker(Store& store, DuckProbe probe);
    ~Ducker() override;

    void load();
    void reloadIfChanged();
    void save();
    void setActive(bool on);
    void restoreAll();
    DuckRule* find(const std::string& id);
    void updateTimer();
    void tick();

    bool active = false;
    std::vector<DuckRule> rules;
    std::map<std::string, DuckRuntime> runtime;
    std::map<std::string, float> applied;  // only gains other than 1
    int revision = 0;
    int openWindows = 0;

    Store& store() const { return store_; }
    const DuckProbe& probe() const { return probe_; }
    bool timerRunning() const { return timer_.isActive(); }

private:
    Store& store_;
    DuckProbe probe_;
    QTimer timer_;
    std::string stored_;  // the "ducking" value last read or written, as JSON text
    double lastTickMs_ = 0.0;
};

// The status document as JSON text.
std::string duckingStatus(const Ducker& ducker);
// "<trigger titles>  →  <target titles>": titles joined by ", ", "(missing)"
// for a key no input has, "(none)" for an empty list.
std::string ruleSummary(const Store& store, const DuckRule& rule);
// "DuckingOn", "DuckingOff", "DuckingOnOff"; true when the name was one of them.
bool handleDuckingFunction(Ducker& ducker, const std::string& name);
std::vector<FunctionRegistration> duckingFunctions(Ducker& ducker);

}  // namespace kvn::automation
