// The new Zoom input of the Add Input dialog: the first one of a production
// starts without a meeting and opens Zoom Setup, a later one takes over the
// first Zoom input's.
#include "meetings/zoom/windows/add_input_page.h"

#include "model/json.h"
#include "zoom_test_support.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

TEST(AddZoomInput, TakesOverTheSharedMeeting)
{
    test::clearZoomInputs();
    std::vector<NewInput> made = newZoomInputs();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Zoom");
    EXPECT_EQ(made[0].title, "Zoom");
    ASSERT_TRUE(made[0].source.params);
    EXPECT_EQ(made[0].source.params->object(), Json::object()) << "no meeting yet";

    test::addZoomInput("plain");  // no set-up of its own: the first Zoom input decides
    MeetingSetup setup;
    setup.id = "123456789";
    test::addZoomInput("set", &setup);
    made = newZoomInputs();
    EXPECT_FALSE(made[0].source.params->object().contains("meeting")) << "the first Zoom input has none";

    test::clearZoomInputs();
    test::addZoomInput("set", &setup);
    test::addZoomInput("plain");
    made = newZoomInputs();
    EXPECT_EQ(made[0].source.params->object().value("meeting", Json()).value("id", ""), "123456789");
    EXPECT_EQ(made[0].source.params->object().size(), 1u) << "only the meeting: its own options start at defaults";
    test::clearZoomInputs();
    test::spinFor(500);  // the set-up the inputs without a meeting asked for finds no Zoom input
}

QWidget* setupWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Zoom Setup"))
            return w;
    return nullptr;
}

// The first Zoom input of a show opens Zoom Setup once the dialog added
// it; a later one takes over the meeting and opens nothing.
TEST(AddZoomInput, OnlyTheFirstOpensZoomSetup)
{
    test::clearZoomInputs();
    newZoomInputs();
    test::addZoomInput("first");  // as the dialog adds it
    ASSERT_TRUE(test::spinUntil([] { return setupWindow() != nullptr; }, 3000)) << "Zoom Setup for the first";
    delete setupWindow();

    MeetingSetup setup;
    setup.id = "123456789";
    test::clearZoomInputs();
    test::addZoomInput("first", &setup);
    EXPECT_TRUE(newZoomInputs()[0].source.params->object().contains("meeting"));
    test::addZoomInput("second", &setup);
    test::spinFor(600);
    EXPECT_EQ(setupWindow(), nullptr) << "a later Zoom input opens nothing";
    test::clearZoomInputs();
}

}  // namespace
}  // namespace kvn::zoom
