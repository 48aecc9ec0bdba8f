// The view a meeting's return feed captures, by its source name, over an
// engine with inputs and outputs of the test's own.
#include "engine/return_view.h"

#include "engine_fixture.h"

namespace kvn::test {
namespace {

// Resolves source names against a fixed set of outputs and compares the views they lead to.
// Outputs are named from 1 while their slots count from 0, so "Output 2" reads slots[1] and leads
// to Blue. An output whose source is another output is not followed further, and a name that leads
// nowhere gives the programme.
class ReturnView : public EngineFixture {
protected:
    void SetUp() override
    {
        red = addInput("Colour", "Red");
        mix = addInput("Mix", "Mix A");
        blue = addInput("Colour", "Blue");
        store.settings.outputs.slots.resize(4);
        store.settings.outputs.slots[1].source = "Input" + std::to_string(input(blue).number);
        store.settings.outputs.slots[2].source = "Output 2";  // one level only
        store.settings.outputs.slots[3].source = "MultiView";
    }
    std::string red, mix, blue;
};

TEST_F(ReturnView, NamesAndTheOutputsTheyFollow)
{
    // A default ViewKind is the programme, the answer for each name that cannot be resolved.
    const ViewKind programme{};
    const std::string redNumber = "Input " + std::to_string(input(red).number);
    const struct {
        std::string name;
        ViewKind view;
    } cases[] = {
        {"Output 1", programme},
        {"Output 2", ViewKind::ofInput(blue)},
        {"Output2", ViewKind::ofInput(blue)},
        {"Output 3", programme},
        {"Output 4", ViewKind{ViewKind::Multiview, {}, 0}},
        {"Output 5", programme},
        {"Output 0", programme},
        {"Output", programme},
        {"None", programme},
        {"", programme},
        {"Preview", ViewKind{ViewKind::Preview}},
        {"MultiView2", ViewKind{ViewKind::Multiview, {}, 1}},
        {"Mix 2", ViewKind{ViewKind::MixOutput, mix}},  // the first Mix input
        {"Mix 1", programme},
        {"Mix 7", programme},
        {redNumber, ViewKind::ofInput(red)},
        {"Input Blue", ViewKind::ofInput(blue)},
        {"Input 99", programme},
        {"Input", programme},
    };
    // Comparing the views as text makes a mismatch readable in the test's output.
    for (const auto& c : cases)
        EXPECT_EQ(resolveReturnView(*engine, c.name).text(), c.view.text()) << c.name;
}

}  // namespace
}  // namespace kvn::test
