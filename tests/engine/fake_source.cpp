/*
 * Makes sources that do no real work and note the calls they get in a log kept by input key. The
 * logs lie in one static map outside the sources, so a test can still read them after a source is
 * destroyed, and a source made again for the same key goes on counting in the same entry.
 */
#include "fake_source.h"

#include "model/input_state.h"
#include "sources/source_registry.h"

#include <stdexcept>

namespace kvn::test {

std::map<std::string, FakeSourceLog>& fakeSourceLogs()
{
    static std::map<std::string, FakeSourceLog> logs;
    return logs;
}

FakeSource::FakeSource(const InputState& input) : Source(input) { ++log().created; }

FakeSource::~FakeSource() { ++log().destroyed; }

FakeSourceLog& FakeSource::log() { return fakeSourceLogs()[id]; }

void FakeSource::play()
{
    ++log().played;
    playing = true;
}

void FakeSource::pause()
{
    ++log().paused;
    playing = false;
}

void FakeSource::tick(double, const InputState&)
{
    // Counted before the hook runs, so a tick whose hook throws is counted too.
    ++log().ticks;
    if (onTick)
        onTick();
}

void registerFakeSources()
{
    sourceRegistry().add("Video", [](const InputState& input) { return std::make_unique<FakeSource>(input); });
    sourceRegistry().add("Camera", [](const InputState& input) {
        auto source = std::make_unique<FakeSource>(input);
        source->live = true;
        return source;
    });
    sourceRegistry().add("Throwing", [](const InputState&) -> std::unique_ptr<Source> {
        throw std::runtime_error("No file selected");
    });
}

}  // namespace kvn::test
