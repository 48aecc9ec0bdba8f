/*
 * Builds an engine on simulated time for a test and takes it down again. The constructor sets the
 * environment, the fake sources and the display settings before it makes the engine. The test
 * starts the engine itself, so it can still change settings or add inputs first. Inputs go in
 * through the store, and settle() then delivers the queued events that carry the change to the
 * engine.
 */
#include "engine_fixture.h"

#include "model/input_defaults.h"
#include "model/uuid.h"

#include <QCoreApplication>

namespace kvn::test {

EngineFixture::EngineFixture()
{
    // Inline rendering keeps a tick and its frame together; sound goes to
    // the clock-driven null devices.
    qputenv("KVN_RENDER_THREAD", "0");
    qputenv("KVN_AUDIO_BACKEND", "null");
    registerFakeSources();
    // The logs are static and would otherwise carry counts over from earlier tests.
    fakeSourceLogs().clear();
    store.settings.display.outputSize = "64x36";
    store.settings.display.frameRate = "PAL 50p";
    auto simulated = std::make_unique<SimulatedFrameClock>();
    // The pointer is taken before the move, since the engine owns the clock afterwards.
    clock = simulated.get();
    engine = std::make_unique<Engine>(store, std::move(simulated));
}

EngineFixture::~EngineFixture()
{
    if (engine)
        engine->shutdown();
    engine.reset();
}

void EngineFixture::start()
{
    std::string error;
    ASSERT_TRUE(engine->start(error)) << error;
}

std::string EngineFixture::startGenlockedCamera()
{
    store.settings.display.frameRate = "PAL 25p";
    const std::string camera = addInput("Camera");
    start();
    engine->pacer().setGenlockInput(camera);
    return camera;
}

void EngineFixture::settle()
{
    // Handled events can post further ones, so one round may not be enough.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

std::string EngineFixture::addInput(const std::string& type, const std::string& title)
{
    InputState added;
    added.key = makeUuid();
    added.type = type;
    added.title = title.empty() ? type : title;
    store.patch([&](ProductionState& show) { show.inputs.push_back(added); }, true);
    store.renumberInputs();
    return added.key;
}

InputState& EngineFixture::input(const std::string& key)
{
    InputState* found = store.inputByKey(key);
    if (!found)
        throw std::runtime_error("no input " + key);
    return *found;
}

FakeSource* EngineFixture::fake(const std::string& key)
{
    return dynamic_cast<FakeSource*>(engine->sources().sourceFor(key));
}

}  // namespace kvn::test
