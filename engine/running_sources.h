#pragma once
// The running source of every input: made from the input's settings, kept
// in step with the show after every change, destroyed with its input; what
// the sources report; their work of every frame; and playback of an input.
// A virtual input has no source of its own: it shows, and its playback acts
// on, the source of the input it copies. GUI thread.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kvn {

class EngineDevices;
class Source;
class Store;
class Triggers;
struct InputState;
struct SourceInfo;

class RunningSources {
public:
    // `audioChanged` runs when a source that may carry sound was made or
    // reported on its signal: the audio mix is then built again.
    RunningSources(Store& store, EngineDevices& devices, Triggers& triggers, std::function<void()> audioChanged);
    ~RunningSources();
    RunningSources(const RunningSources&) = delete;
    RunningSources& operator=(const RunningSources&) = delete;

    // Makes, applies or destroys sources so that every input of the show has
    // the source its settings ask for. Nothing before the devices started.
    void syncSources();
    // What decides whether a changed input needs a new source.
    static std::string sourceKey(const InputState& input);
    // The source that shows the input (a virtual input's source input's), or null.
    Source* sourceFor(const std::string& key) const;
    // The input's own source, never a copied one; null for a virtual input.
    Source* ownSource(const std::string& key) const;
    // A virtual input's source input key, else `key`.
    std::string sourceInputId(const std::string& key) const;
    // Makes the input's source again from its current settings.
    void reloadSource(const std::string& key);
    // Destroys every source and releases what the compositor and the audio
    // engine keep for its input: a new show replaces the current one.
    void releaseAll();
    // Destroys every source (their producers stop) and keeps what they were
    // made from: the engine shuts down.
    void stopAll();
    // The input whose pictures pace rendering (empty: none); its source is
    // told so, and so is a source made for it later.
    void setGenlockSource(const std::string& key);

    // The frame's work of every source: its tick, its playback mirrored into
    // the input (a virtual input mirrors its source input) and the playback
    // and countdown triggers. True when the show changed.
    bool tick(double now);
    // How long after its frame was due the next tick runs, ms (below zero: before).
    void setTickLateness(double ms) { tickLateMs_ = ms; }

    // Playback of an input and its running source; unknown keys do nothing.
    void play(const std::string& key);
    void pause(const std::string& key);  // never a live input
    void playPause(const std::string& key);
    void restart(const std::string& key);
    void seek(const std::string& key, double positionMs);
    // Selects a list item or slide (0-based), wrapped to the source's items.
    void selectIndex(const std::string& key, int index);
    void nextItem(const std::string& key);
    void previousItem(const std::string& key);
    void setLoop(const std::string& key, bool on);
    void setRate(const std::string& key, double rate);

    // Why an input gives no picture, by input key: its source's own error
    // report until a report clears it, or what a feature says of it (a
    // call whose guest left); an empty text clears it. The Output
    // monitor's alert names the first such input on air (inputAlert,
    // engine/status_alerts.h).
    void setTrouble(const std::string& key, const std::string& text);
    const std::map<std::string, std::string>& troubles() const { return troubles_; }

private:
    void createSource(const InputState& input);
    // Ends the input's source; what the compositor keeps of it stays.
    void destroySource(const std::string& key);
    // What the compositor and the audio engine keep for these inputs goes
    // (the compositor's in one task of its render thread).
    void releaseInputs(const std::vector<std::string>& keys);
    // Closes the source's report gate and destroys it, off the GUI thread
    // where it allows.
    void endSource(const std::string& key, std::unique_ptr<Source> source);
    // The reports arrive on producer threads and are queued here by key.
    void installReports(Source& source, const std::string& key);
    void closeReports(const std::string& key);
    void applySourceInfo(const std::string& key, const SourceInfo& info);
    void applySourceIndex(const std::string& key, int index);
    void completed(const std::string& key);
    // Follows virtual inputs to the one whose source they show.
    std::string playbackKey(const std::string& key) const;

    Store& store_;
    EngineDevices& devices_;
    Triggers& triggers_;
    std::function<void()> audioChanged_;
    QObject reports_;  // the context of queued reports: they die with the sources
    // Opened for a source's reports while it runs, closed before it ends, so
    // that a source ending aside never reports again.
    struct ReportGate;
    std::map<std::string, std::shared_ptr<ReportGate>> gates_;
    std::map<std::string, std::unique_ptr<Source>> sources_;
    std::map<std::string, std::string> sourceKeys_;
    std::map<std::string, std::string> troubles_;
    std::string genlockSource_;
    bool syncing_ = false;
    double tickLateMs_ = 0;
};

}  // namespace kvn
