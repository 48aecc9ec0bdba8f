// Names in the Zoom input's menus are shown as typed: "&" is doubled so
// that the menu does not read it as a shortcut mark.
#include "meetings/zoom/windows/input_options.h"
#include "meetings/zoom/windows/zoom_menus.h"
#include "meetings/zoom/zoom_service.h"
#include "zoom_test_support.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            out << action->text();
    return out;
}

TEST(ZoomMenus, NamesWithAmpersandsAreShownAsTyped)
{
    test::clearZoomInputs();
    MeetingSetup setup;
    setup.name = "Tom & Jerry";
    test::addZoomInput("z1", &setup);
    createService();
    service()->onMessage(Json{{"t", "users"},
                              {"list", Json::array({Json{{"id", 1}, {"name", "Kavren"}, {"me", true}},
                                                    Json{{"id", 2}, {"name", "R&D <b>desk</b>"}}})}});

    QMenu settings;
    buildMeetingSettingsMenu(&settings, "z1");
    EXPECT_EQ(settings.actions().front()->text(), QStringLiteral("Your Name: Tom && Jerry\u2026"));

    QMenu participant;
    participantMenu(&participant, "z1");
    EXPECT_EQ(texts(participant), (QStringList{QStringLiteral("First Participant"), QStringLiteral("R&&D <b>desk</b>")}));
    destroyService();
    test::clearZoomInputs();
}

}  // namespace
}  // namespace kvn::zoom
