// The web route's paths and its event list, where exports may be written,
// and the marker banner over the monitors.
#include "asrun_fixture.h"

#include "model/api_error.h"
#include "model/settings_ext.h"
#include "production/insight/insight.h"

#include <QImage>
#include <QPainter>

#include <nlohmann/json.hpp>

namespace kvn::test {

namespace {

// Calls the route function directly, with no server between. The range goes into the query only
// when it is not empty, so a plain call exercises a request without that parameter.
HttpReply get(const asrun::Log& log, const std::string& path, const std::string& range = {})
{
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    if (!range.empty())
        request.query["range"] = range;
    return insight::asRunRoute(log, request);
}

TEST_F(AsRunTest, TheRoutePicksItsDocumentByTheLastSegment)
{
    log.start();
    // A trailing slash is ignored, and a last segment that names no document falls back to the
    // JSON event list. Segments are matched by case, which is why EDL in capitals gives JSON.
    const std::pair<const char*, const char*> cases[] = {
        {"/asrun", "application/json"},
        {"/asrun/", "application/json"},
        {"/asrun/anything", "application/json"},
        {"/asrun/csv/", "text/csv; charset=utf-8"},
        {"/asrun/edl", "text/plain; charset=utf-8"},
        {"/asrun/fcpxml", "application/xml"},
        {"/asrun/chapters", "text/plain; charset=utf-8"},
        {"/asrun/screentime", "text/csv; charset=utf-8"},
        {"/asrun/EDL", "application/json"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(get(log, path).contentType, type) << path;
    // rfind with position 0 can match only at the start, so this checks that the body begins with
    // the header row.
    EXPECT_EQ(get(log, "/asrun/csv").body.rfind("Date,Time,Timecode,", 0), 0u);
}

TEST_F(AsRunTest, TheRouteFallsBackToTheSessionWithoutAStream)
{
    log.start();
    clock += 5000;
    // No stream has been logged, so a report on the last stream would have no bounds. The route
    // answers with the whole session instead of failing.
    const std::string session = get(log, "/asrun/screentime", "stream").body;
    EXPECT_NE(session.find("Range,Whole Session "), std::string::npos) << session;
}

TEST_F(AsRunTest, TheEventListHoldsTheNewestThousandWithTwelveKeys)
{
    asrun::Options options;
    options.dailyCsv = false;
    asrun::saveOptions(store, options);
    const std::string cam = addInput("Cam \"1\" & <2>");
    onAir(cam);
    log.start();
    // No frame is captured after this step, so the open program event has to be measured up to the
    // clock at the time of the request. The 1234.4 ms come out as 1234.
    clock += 1234.4;
    const Json first = Json::parse(get(log, "/asrun").body);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0]["durationMs"].is_null());
    EXPECT_EQ(first[1]["durationMs"], 1234.0);  // on air: counted up to the request
    EXPECT_EQ(first[1]["title"], "Cam \"1\" & <2>");
    // With the two events from the start this makes 1500, ids 0 to 1499. The list keeps the newest
    // thousand, ids 500 to 1499, oldest first, and its last marker is the one with i = 1497.
    for (int i = 0; i < 1498; ++i)
        log.addMarker(std::string("m\xFF") + std::to_string(i));  // bad UTF-8 from outside
    const Json list = Json::parse(get(log, "/asrun").body);
    ASSERT_EQ(list.size(), 1000u);
    EXPECT_EQ(list.front()["id"], 500);
    EXPECT_EQ(list.back()["id"], 1499);
    EXPECT_EQ(list.back().size(), 12u);
    EXPECT_TRUE(list.back()["durationMs"].is_null());
    // The stray byte comes out as U+FFFD, so the reply stays valid UTF-8 and can be parsed. The
    // literal is split because a hex escape would otherwise take the digits of 1497 into itself.
    EXPECT_EQ(list.back()["details"],
              "m\xEF\xBF\xBD"
              "1497");
    EXPECT_EQ(list.back()["time"], "2026-03-01T12:00:01.234");
    EXPECT_TRUE(list.back()["transitionMs"].is_number_float());
    EXPECT_EQ(list.back()["kind"], "Marker");
}

TEST_F(AsRunTest, ExportNamesKeepTheirKindAndStayInTheExportFolder)
{
    setSettingsExt(store, "asrun", Json{{"exportFolder", "/shows/exports"}});
    // Relative names, subfolders included, are placed in the export folder, and an absolute path
    // is kept as given. The ending is compared without regard to case, and an empty name is made
    // up from the preset and the kind.
    EXPECT_EQ(insight::exportTarget(log, "show.edl", "Program", "edl"), "/shows/exports/show.edl");
    EXPECT_EQ(insight::exportTarget(log, "day/show.EDL", "Program", "edl"), "/shows/exports/day/show.EDL");
    EXPECT_EQ(insight::exportTarget(log, "/tmp/show.edl", "Program", "edl"), "/tmp/show.edl");
    EXPECT_EQ(insight::exportTarget(log, "", "Program", "edl").rfind("/shows/exports/Untitled Program ", 0), 0u);
    // Refused are names that climb out of the folder, with a backslash counting as a separator,
    // and names whose last ending is not the kind asked for. ".edl" has no name before its ending.
    for (const char* refused : {"../x.edl", "a/../../x.edl", "..\\x.edl", "x.bat", ".edl", "x.edl.sh"})
        EXPECT_THROW(insight::exportTarget(log, refused, "Program", "edl"), ApiError) << refused;
}

TEST_F(AsRunTest, TheMarkerBannerShowsOnTheOutputMonitorOnly)
{
    log.start();
    log.addMarker("intro");
    // Paints the banner on a black picture and counts the pixels near yellow, so the result does
    // not hang on the font or the exact layout. The painter must end before the pixels are read.
    const auto yellowPixels = [&](bool isOutput, int height) {
        QImage image(640, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        insight::paintMarkerOverlay(log, painter, QRectF(0, 0, 640, height), isOutput);
        painter.end();
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 640; ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 160 && c.blue() < 110;
            }
        return count;
    };
    EXPECT_GT(yellowPixels(true, 360), 50);
    EXPECT_EQ(yellowPixels(false, 360), 0);
    // Moving the clock alone takes the banner away; nothing has to be captured or cleared.
    clock += 2000;
    EXPECT_EQ(yellowPixels(true, 360), 0);
}

}  // namespace

}  // namespace kvn::test
