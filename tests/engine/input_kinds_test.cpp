// A new input kind is one descriptor and one source class: the engine makes
// its source, the XML state names it and its picture reaches the programme.
#include "engine_fixture.h"
#include "engine/engine_devices.h"
#include "model/input_kinds.h"
#include "remote/state_xml.h"
#include "render/compositor.h"
#include "sources/source.h"

#include <QColor>
#include <QImage>

namespace kvn::test {
namespace {

// The throwaway kind's source class: one solid green picture.
class SolidSource final : public Source {
public:
    explicit SolidSource(const InputState& input) : Source(input)
    {
        QImage picture(16, 9, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(0, 200, 0));
        deliverImage(picture);
    }
};

class ThrowawayKind : public EngineFixture {
protected:
    void SetUp() override
    {
        // Before the engine starts, as every kind is added.
        addInputKind({.name = "Solid",
                      .title = {.otherwise = "Solid Picture"},
                      .maker = [](const InputState& input) { return std::make_unique<SolidSource>(input); }});
    }
    void TearDown() override
    {
        engine->shutdown();
        engine.reset();
        removeInputKind("Solid");
    }
};

TEST_F(ThrowawayKind, RunsShowsInTheXmlStateAndReachesTheProgramme)
{
    start();
    const std::string key = engine->inputList().addInput("Solid", {}, {}).key;
    store.patch([&](ProductionState& show) { show.active = key; }, false);
    engine->sources().syncSources();
    settle();
    engine->tick(20);
    settle();

    EXPECT_NE(dynamic_cast<SolidSource*>(engine->sources().sourceFor(key)), nullptr);
    const std::string xml = net::stateXml(store.state, store.settings, {});
    EXPECT_NE(xml.find("type=\"Solid\" title=\"Solid Picture\""), std::string::npos) << xml;
    const QImage programme = engine->devices().compositor()->readSmall(ViewKind{}, 16, 9);
    EXPECT_EQ(QColor(programme.pixel(8, 4)), QColor(0, 200, 0));
}

}  // namespace
}  // namespace kvn::test
