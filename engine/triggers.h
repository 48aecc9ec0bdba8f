#pragma once
// Input triggers: an event of an input runs the functions its trigger list
// names for that event, at once or after the trigger's delay. The tick
// watches three kinds of event itself: title countdowns, playback times and
// audio level crossings. GUI thread.
#include <QObject>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace kvn {

class Store;
struct Caller;
struct FunctionCall;

class Triggers {
public:
    // Runs one trigger's call as `caller` (its storer's,
    // model/stored_by.h); a failure is the runner's to log.
    using Runner = std::function<void(const FunctionCall&, const Caller& caller)>;
    using Filter = std::function<bool(const std::string& value)>;

    Triggers(const Store& store, Runner run);
    Triggers(const Triggers&) = delete;
    Triggers& operator=(const Triggers&) = delete;

    // Runs the input's enabled triggers named `event` (those whose value
    // `accepts`, when given), now or after their delay. An unknown key, or
    // an input whose triggers are held, does nothing.
    void fireTriggers(const std::string& key, const std::string& event, const Filter& accepts = {});

    // The events the tick watches, by key (a trigger may remove the input it
    // belongs to): a running title countdown, a playing input's position and
    // an input's level (linear, the louder side).
    void checkCountdown(const std::string& key, double now);
    void checkPlaybackTriggers(const std::string& key);
    void checkAudioTriggers(const std::string& key, float level);
    // A restart re-arms the input's playback time triggers.
    void forgetPlaybackPosition(const std::string& key);

private:
    const Store& store_;
    Runner run_;
    QObject delayed_;  // the context of delayed calls: they die with the triggers
    std::set<std::string> countdownMarkers_;
    std::map<std::string, double> lastAudioLevel_;
    std::map<std::string, double> lastPlaybackPosition_;
    std::set<std::string> warnedTimeTexts_;  // malformed trigger times already logged
};

}  // namespace kvn
