#pragma once
// A source whose answers and calls the tests set and count, made through the
// source registry for the input types the tests use.
#include "sources/source.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvn::test {

// What happened to the fake sources of one input key.
struct FakeSourceLog {
    int created = 0;
    int destroyed = 0;
    int started = 0;
    int played = 0;
    int applied = 0;
    int ticks = 0;
    bool loop = false;
    double rate = 0;
    int paused = 0;
    int restarted = 0;
    std::vector<double> seeks;
    std::vector<int> selected;  // every selectIndex, in order
};

class FakeSource : public Source {
public:
    explicit FakeSource(const InputState& input);
    ~FakeSource() override;

    void play() override;
    void setLoop(bool on) override { log().loop = on; }
    void setRate(double r) override { log().rate = r; }
    double position() override { return positionMs; }
    double duration() override { return durationMs; }
    bool isPlaying() override { return playing; }
    bool isLive() override { return live; }
    void start() override { ++log().started; }
    void tick(double nowMs, const InputState& input) override;
    void apply(const InputState&) override { ++log().applied; }
    void pause() override;
    void restart() override { ++log().restarted; }
    void seek(double ms) override { log().seeks.push_back(ms); }
    void selectIndex(int index) override { log().selected.push_back(index); }
    int itemCount() override { return items; }

    FakeSourceLog& log();

    double positionMs = 0;
    double durationMs = 0;
    bool playing = false;
    bool live = false;
    int items = 0;  // list items or slides
    std::function<void()> onTick;  // runs inside tick()
};

// The log of every fake source made so far, by input key.
std::map<std::string, FakeSourceLog>& fakeSourceLogs();

// Registers fake sources for "Video" (playback), "Camera" (live) and
// "Throwing" (the factory throws "No file selected").
void registerFakeSources();

}  // namespace kvn::test
