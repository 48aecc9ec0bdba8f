#pragma once
// The test hook "sdiFeed": plays a camera's running RP188 timecode into an
// input's record, as if a DeckLink input carried it, frame by frame on a
// timer of the GUI thread at the steady clock's pace (a late tick delivers
// the frames due meanwhile). Its argument, a JSON object:
//   {"key": input key, "ms": how long (5000; 0 or less ends the key's feed),
//    "fps": 25, "tc": "10:00:00:00", "run": true (the timecode advances),
//    "recording": false (the entries' recording flag)}
// and its answers "feeding", "stopped", "bad json", "no key", "bad fps",
// "bad timecode". A member of the wrong JSON type throws the JSON library's
// type error to the harness. A new call for a key replaces its feed.
#include <map>
#include <memory>
#include <string>

class QObject;

namespace kvn {

class Store;

namespace sdi {

class TimecodeFeed {
public:
    // The feeds' timers are children of `owner` (the engine).
    explicit TimecodeFeed(QObject* owner);
    ~TimecodeFeed();
    TimecodeFeed(const TimecodeFeed&) = delete;
    TimecodeFeed& operator=(const TimecodeFeed&) = delete;

    std::string run(const std::string& argument);
    // Whether the key's feed is still playing frames.
    bool feeding(const std::string& key) const;
    // Ends the feeds of keys the show no longer has (their records go too).
    void stopVanished(const Store& store);

private:
    struct Feed;
    void stop(const std::string& key);

    QObject* owner_;
    std::map<std::string, std::shared_ptr<Feed>> feeds_;
};

// The process-wide feed behind "sdiFeed", its timers under `owner`; made
// by the module start.
TimecodeFeed& processTimecodeFeed(QObject* owner);
// "sdiFeed" itself, on the process-wide feed.
std::string timecodeFeed(const std::string& argument);

}  // namespace sdi
}  // namespace kvn
