// The studio clock: its options, the picture at an injected time (lit
// second dots and hand angles read from pixels, texts from a recording
// device), the panel's forms, "StudioClockFullscreen" and the route "clock".
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/production_state.h"
#include "model/settings_ext.h"
#include "production/showctl/live_display.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/showctl.h"
#include "production/showctl/studio_clock.h"
#include "paint_recorder.h"
#include "showctl_fixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QScreen>
#include <QtMath>

#include <nlohmann/json.hpp>

#include <cmath>

namespace kvn::test {
namespace {

using showctl::ClockOptions;

// Checks the studio clock by painting it at a chosen time and reading the result in two ways:
// picture() gives pixels for dots and hands, texts() gives the strings with their fonts and
// colours. The painter and the scheduler both take their time from now, so moving it moves both,
// while the rundown runs on the base fixture's clock. texts() also refills drawn, which colourOf()
// searches, so a colour is that of the latest texts() call. The later tests cover the option
// parsing, the full-screen function and the web route.
class StudioClockTest : public ShowctlTest {
protected:
    // The lambda reads now at each call, so a test may change it after construction. The empty
    // execute means no function is run from here.
    StudioClockTest()
        : scheduler({.store = &store, .execute = {}, .nowMs = [this] { return now.toMSecsSinceEpoch(); }})
    {
    }

    showctl::ClockSources sources() { return {.store = &store, .rundown = &rundown, .scheduler = &scheduler}; }
    // Read from the store on each call, so a setOptions() shows in the next painting without
    // further steps.
    ClockOptions options() { return showctl::loadClockOptions(store); }
    void setOptions(const Json& value) { setSettingsExt(store, "studioClock", value); }

    QImage picture(QSize size)
    {
        QImage out(size, QImage::Format_RGB32);
        QPainter p(&out);
        showctl::paintStudioClock(p, size, now, options(), sources());
        return out;
    }
    QStringList texts(QSize size = {1920, 1080})
    {
        TextRecorder recorder(size);
        QPainter p(&recorder);
        showctl::paintStudioClock(p, size, now, options(), sources());
        // Painting ends before the recorder's texts are taken.
        p.end();
        drawn = recorder.texts;
        return textList(drawn);
    }
    // A text that was not drawn gives an invalid QColor, which differs from the real colours the
    // tests expect, so a missing text fails the comparison too.
    QColor colourOf(const QString& text)
    {
        for (const DrawnText& t : drawn)
            if (t.text == text)
                return t.colour;
        return {};
    }
    // Replaces the whole event list with this one event. The date stays empty for a repeating
    // event and is given for "Once".
    void event(const std::string& repeat, const std::string& time, const std::string& date = {})
    {
        scheduler.update(
            [&](showctl::SchedulerData& d) {
                showctl::SchedEvent e;
                e.repeat = repeat;
                e.time = time;
                e.date = date;
                e.function = "Cut";
                e.note = "Top of the news";
                d.events = {e};
            },
            true);
    }

    // Declared ahead of the scheduler, whose time source reads it, so it is initialised first.
    QDateTime now{QDate(2026, 12, 19), QTime(10, 15, 30)};
    showctl::Scheduler scheduler;
    std::vector<DrawnText> drawn;
};

// The dial of a picture: its centre and radius as the layout places it.
struct Dial {
    QPointF c;
    double R;
    // The radius is a share of R and the angle runs clockwise from 12 o'clock, hence sine for x
    // and minus cosine for y, as y grows downwards. For the landscape dial, at(0.93, 0) is 540 -
    // 410.53 = 129.47 down, which rounds to the pixel (499, 129).
    QPoint at(double radius, double degrees) const
    {
        const double a = qDegreesToRadians(degrees);
        return QPointF(c.x() + radius * R * std::sin(a), c.y() - radius * R * std::cos(a)).toPoint();
    }
};

// In landscape the dial stands at the left, its centre one margin plus one radius in, at half the
// height.
const Dial kLandscape{{57.857 + 441.43, 540}, 441.43};  // 1920 × 1080
// In portrait the dial is at the top and centred across: 13.6 + 166.4 = 180, half of 360.
const Dial kPortrait{{13.6 + 166.4, 12.857 + 166.4}, 166.4};  // 360 × 640

const QColor kRed("#FF2D1F");
// An unlit dot has a seventh of each channel plus 8, in whole numbers: 255, 45 and 31 become 44,
// 14 and 12.
const QColor kDimRed(255 / 7 + 8, 45 / 7 + 8, 31 / 7 + 8);
const QColor kHand("#F2F2F2");
const QColor kFace("#050607");

TEST_F(StudioClockTest, DialAtTheInjectedTime)
{
    for (const auto& [size, dial] : {std::pair{QSize(1920, 1080), kLandscape}, std::pair{QSize(360, 640), kPortrait}}) {
        const QImage image = picture(size);
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        int lit = 0;
        // Dots are 6° apart. At second 30 the dots 0 to 30 are lit, both ends included, which
        // makes 31.
        for (int i = 0; i < 60; ++i) {
            const QColor pixel = image.pixelColor(dial.at(0.93, i * 6));
            EXPECT_EQ(pixel, i <= 30 ? kRed : kDimRed) << what << " dot " << i;
            lit += pixel == kRed;
        }
        EXPECT_EQ(lit, 31) << what;
        // 10:15:30: the minute hand at 93°, the hour hand at 307.625°.
        EXPECT_EQ(image.pixelColor(dial.at(0.5, 93)), kHand) << what;
        // The same angle further out shows that the minute hand reaches at least 0.66 of the
        // radius.
        EXPECT_EQ(image.pixelColor(dial.at(0.66, 93)), kHand) << what;
        EXPECT_EQ(image.pixelColor(dial.at(0.3, 307.625)), kHand) << what;
        EXPECT_EQ(image.pixelColor(dial.at(0.5, 200)), kFace) << what;
        // At 30 seconds a second hand would point to 180°, so the bare face there shows that it is
        // off by default.
        EXPECT_EQ(image.pixelColor(dial.at(0.6, 180)), kFace) << what << ": no second hand";
    }
    const QStringList portrait = texts({360, 640});
    EXPECT_TRUE(portrait.contains("10:15:30")) << portrait.join(" | ").toStdString();
    EXPECT_TRUE(portrait.contains("Saturday 19 December 2026"));
}

TEST_F(StudioClockTest, SecondHandAndSecondZero)
{
    setOptions({{"secondHand", true}, {"colour", "Green"}});
    // Half a second past the minute separates the two: the dots follow whole seconds, so one is
    // lit, while the hand moves between them, 0.5 s × 6° = 3°.
    now = QDateTime(QDate(2026, 12, 19), QTime(10, 15, 0, 500));
    const QImage image = picture({1920, 1080});
    EXPECT_EQ(image.pixelColor(kLandscape.at(0.93, 0)), QColor("#2BE35A"));
    EXPECT_NE(image.pixelColor(kLandscape.at(0.93, 6)), QColor("#2BE35A")) << "only the dot at 12 is lit";
    EXPECT_EQ(image.pixelColor(kLandscape.at(0.6, 3)), QColor("#2BE35A")) << "the second hand at 3°";
}

TEST_F(StudioClockTest, LedDigitsAndTwelveHours)
{
    setOptions({{"style", "LED"}});
    EXPECT_TRUE(texts().contains("10:15"));
    EXPECT_EQ(colourOf("30"), kRed.darker(112));
    EXPECT_FALSE(texts().contains("10:15:30")) << "no time row in LED style";
    // This is the point where the analogue dial has its minute hand at the same time of day.
    EXPECT_EQ(picture({1920, 1080}).pixelColor(kLandscape.at(0.66, 93)), kFace) << "no hands";
    // picture() leaves drawn alone, so this still reads the texts recorded two checks earlier.
    EXPECT_EQ(colourOf("Saturday 19 December 2026"), kRed) << "the date in the dial colour";

    // Midnight must read 12 and not 0, and the hour has no leading zero. LED style draws the
    // seconds as a text of their own, Analogue puts them in the time row.
    const struct {
        QTime time;
        const char* style;
        QStringList wanted;
    } cases[] = {
        {QTime(15, 4, 9), "LED", {"3:04", "09", "PM"}},
        {QTime(0, 30, 0), "LED", {"12:30", "00", "AM"}},
        {QTime(15, 4, 9), "Analogue", {"3:04:09", "PM"}},
        {QTime(0, 30, 5), "Analogue", {"12:30:05", "AM"}},
    };
    for (const auto& c : cases) {
        setOptions({{"style", c.style}, {"h24", false}});
        now = QDateTime(QDate(2026, 12, 19), c.time);
        const QStringList list = texts();
        for (const QString& w : c.wanted)
            EXPECT_TRUE(list.contains(w)) << c.style << " " << w.toStdString() << ": " << list.join(" | ").toStdString();
    }
}

TEST_F(StudioClockTest, OptionsAreLenient)
{
    EXPECT_EQ(options(), ClockOptions());
    EXPECT_EQ(options().style, "Analogue");
    EXPECT_EQ(options().colour, "Red");
    EXPECT_TRUE(options().h24);
    EXPECT_FALSE(options().secondHand);
    // A stored value that is not an object counts as nothing stored.
    setOptions(5);
    EXPECT_EQ(options(), ClockOptions());
    // Fields fall back one by one: the number for style and the text for h24 give their defaults,
    // while the valid colour and secondHand beside them are kept.
    setOptions({{"style", 3}, {"colour", "Blue"}, {"h24", "no"}, {"secondHand", true}});
    EXPECT_EQ(options(), (ClockOptions{"Analogue", "Blue", true, true}));
    // Texts that name no known colour or style are still loaded as they are; the fallback to red
    // and to hands happens when they are used.
    setOptions({{"colour", "Purple"}, {"style", "Neon"}});
    EXPECT_EQ(showctl::clockColour(options().colour), kRed);
    EXPECT_FALSE(options().led());
    EXPECT_EQ(picture({1920, 1080}).pixelColor(kLandscape.at(0.5, 93)), kHand) << "an unknown style draws hands";

    // An update writes back all four fields, including defaults that were not stored before. The
    // unknown "Purple" survives it, since the loaded text is what gets saved.
    showctl::updateClockOptions(store, [](ClockOptions& o) { o.style = "LED"; });
    EXPECT_EQ(settingsExt(store, "studioClock"),
              (Json{{"style", "LED"}, {"colour", "Purple"}, {"h24", true}, {"secondHand", false}}));

    // Names are matched with their case, so "green" ends up red like an empty name.
    const struct {
        const char* name;
        const char* colour;
    } colours[] = {{"Green", "#2BE35A"}, {"Blue", "#2FA8FF"}, {"Amber", "#FFB000"}, {"White", "#F0F0F0"},
                   {"Red", "#FF2D1F"},   {"green", "#FF2D1F"}, {"", "#FF2D1F"}};
    for (const auto& c : colours)
        EXPECT_EQ(showctl::clockColour(c.name), QColor(c.colour)) << c.name;
    // 240 / 7 is 34 in whole numbers, plus 8 gives 42.
    EXPECT_EQ(showctl::dimColour(QColor("#F0F0F0")), QColor(42, 42, 42));
}

TEST_F(StudioClockTest, PanelForms)
{
    QStringList list = texts();
    for (const char* t : {"RUNDOWN", "No rundown", "NEXT EVENT", "No scheduled events", "ON AIR", "REC", "STREAM"})
        EXPECT_TRUE(list.contains(t)) << t;
    EXPECT_EQ(list.count("00:00:00"), 2);

    segments({600, 30});
    list = texts();
    EXPECT_TRUE(list.contains("RUNDOWN  ·  2 SEGMENTS"));
    EXPECT_TRUE(list.contains("Seg 1"));
    // Before the start the panel shows the length of the whole rundown: 600 + 30 seconds.
    EXPECT_TRUE(list.contains("10:30"));

    rundown.start();
    // This moves the rundown's clock by 20 seconds and leaves now as it is: 600 - 20 = 580
    // seconds, or 09:40 left.
    clock += 20'000;
    list = texts();
    EXPECT_TRUE(list.contains("RUNDOWN 1/2  ·  NEXT SEG 2")) << list.join(" | ").toStdString();
    EXPECT_EQ(colourOf("09:40"), QColor("#3CDC5A"));
    // Stopping keeps the remaining time on the panel and darkens it.
    rundown.stop();
    list = texts();
    EXPECT_TRUE(list.contains("RUNDOWN 1/2  ·  STOPPED  ·  NEXT SEG 2"));
    EXPECT_EQ(colourOf("09:40"), QColor("#3CDC5A").darker(140));

    // now is 10:15:30, so the event is 59 seconds away.
    event("Daily", "10:16:29");
    list = texts();
    EXPECT_TRUE(list.contains("NEXT EVENT  ·  10:16:29")) << list.join(" | ").toStdString();
    EXPECT_TRUE(list.contains("Top of the news"));
    EXPECT_EQ(colourOf("00:00:59"), QColor("#FF9500"));
    scheduler.setEnabled(false);
    // Called for its side effect: drawn must be refilled with the scheduler off before the colour
    // is looked up.
    texts();
    EXPECT_EQ(colourOf("00:00:59"), QColor("#5C6670"));
    EXPECT_TRUE(texts().contains("NEXT EVENT  ·  10:16:29  ·  SCHEDULER OFF"));
    scheduler.setEnabled(true);
    // The same time of day three days on is exactly 3 days, so the countdown changes to days and
    // the weekday joins the time.
    event("Once", "10:15:30", "2026-12-22");
    list = texts();
    EXPECT_TRUE(list.contains("3 d"));
    EXPECT_TRUE(list.contains("NEXT EVENT  ·  Tue 10:15:30"));

    // Recording with an unknown start lights REC but counts nothing.
    store.patch([](ProductionState& s) { s.outputsStatus.recording = true; }, false);
    const QImage image = picture({1920, 1080});
    list = texts();
    EXPECT_EQ(list.count("00:00:00"), 2);
    EXPECT_EQ(colourOf("REC"), QColor(255, 255, 255, 220));
    // A start 65 seconds before now must read as 00:01:05.
    store.patch([this](ProductionState& s) { s.outputsStatus.recordingStart = double(now.toMSecsSinceEpoch() - 65'000); }, false);
    EXPECT_TRUE(texts().contains("00:01:05"));
}

TEST_F(StudioClockTest, PanelTooSmallDrawsOnlyTheDial)
{
    // 74 px wide, then 34 px high; at 80 × 40 it is drawn.
    for (const QSize size : {QSize(90, 200), QSize(400, 50)}) {
        const QStringList small = texts(size);
        EXPECT_TRUE(small.isEmpty()) << size.width() << "x" << size.height() << ": " << small.join(" | ").toStdString();
    }
    // Six pixels wider than the 90 above brings the panel from 74 to 80, the narrowest that is
    // drawn.
    EXPECT_FALSE(texts({96, 200}).isEmpty());
}

TEST(ShowctlClockTexts, FittedTextShrinksByTenths)
{
    TextRecorder recorder({400, 100});
    QPainter p(&recorder);
    showctl::drawFittedText(p, QRectF(0, 0, 40, 20), "WIDE TEXT HERE", 40, true, Qt::white, Qt::AlignCenter);
    // The floor of 6 also raises a size that was asked for below it.
    showctl::drawFittedText(p, QRectF(0, 0, 400, 20), "ok", 3, false, Qt::white, Qt::AlignCenter);
    p.end();
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(recorder.texts[0].font.pixelSize(), 6) << "too wide even at 6: drawn at 6";
    EXPECT_EQ(recorder.texts[1].font.pixelSize(), 6) << "never below 6";
    // Negative time is shown as zero. Below, 3,725,999 ms drops its 999 ms and gives 1 h 2 min 5
    // s, and the hours run on past 99.
    EXPECT_EQ(showctl::clockHms(-5), "00:00:00");
    EXPECT_EQ(showctl::clockHms(3'725'999), "01:02:05");
    EXPECT_EQ(showctl::clockHms(360'000'000), "100:00:00");
    // Digits keep their width as the time runs.
    const QFontMetricsF digits(showctl::displayFont(40, true));
    for (const QChar d : QStringLiteral("123456789"))
        EXPECT_EQ(digits.horizontalAdvance(d), digits.horizontalAdvance(QLatin1Char('0'))) << d.toLatin1();
}

TEST_F(ShowctlTest, FullscreenFunctionValues)
{
    Engine engine(store);
    const auto functions = showctl::studioClockFunctions();
    ASSERT_EQ(functions.size(), 1u);
    // Gives the error text, or an empty string on success, so that both outcomes can be compared
    // in one line.
    const auto run = [&](const std::string& value) {
        const FunctionCall call = makeFunctionCall("StudioClockFullscreen", {}, value);
        FunctionContext context{engine, call, functions[0].name, "main", value, ""};
        try {
            functions[0].run(context);
            return std::string();
        } catch (const ApiError& e) {
            return std::string(e.what());
        }
    };
    // The whole Value has to be a display number: a sign, a fraction or trailing letters are
    // refused, and no clock is opened.
    for (const char* bad : {"x", "-1", "1.5", "2x"})
        EXPECT_EQ(run(bad), "Value = display number (1, 2 …), Off, or empty to toggle") << bad;
    EXPECT_EQ(showctl::fullscreenStudioClock(), nullptr);

    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    // A number beyond the screens opens on the last one.
    EXPECT_EQ(run(std::to_string(screens.size() + 1)), "");
    QWidget* open = showctl::fullscreenStudioClock();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle(), "Studio Clock (Fullscreen)");
    EXPECT_TRUE(open->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(open->geometry(), screens.last()->geometry());
    // Spaces around the word and its case do not matter.
    EXPECT_EQ(run(" OFF "), "");
    EXPECT_EQ(showctl::fullscreenStudioClock(), nullptr);
    EXPECT_EQ(run(""), "");
    EXPECT_NE(showctl::fullscreenStudioClock(), nullptr) << "an empty Value toggles on";
    EXPECT_EQ(run("1"), "");
    EXPECT_NE(showctl::fullscreenStudioClock(), open) << "a new request replaces the clock";
    EXPECT_EQ(run(""), "");
    EXPECT_EQ(showctl::fullscreenStudioClock(), nullptr) << "and off";
    // With no clock open, 0 is accepted without an error and opens none.
    EXPECT_EQ(run("0"), "");
    EXPECT_EQ(showctl::fullscreenStudioClock(), nullptr);

    // A double-click on a windowed view goes full screen on its screen;
    // Escape on the full-screen view closes it, and is ignored on a window.
    showctl::StudioClockView windowed(false);
    windowed.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&windowed, &escape);
    EXPECT_TRUE(windowed.isVisible());
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), windowed.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The event goes straight to the view, so no real mouse or window focus is needed.
    QCoreApplication::sendEvent(&windowed, &twice);
    QWidget* full = showctl::fullscreenStudioClock();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->screen(), windowed.screen());
    // Besides checking Escape, this closes the full-screen clock, which is reached through a free
    // function and would otherwise stay open after the test.
    QCoreApplication::sendEvent(full, &escape);
    EXPECT_EQ(showctl::fullscreenStudioClock(), nullptr);
}

TEST_F(StudioClockTest, ClockRoute)
{
    const auto get = [&](const std::string& path) {
        HttpRequest request;
        request.path = path;
        return showctl::clockRoute(store, &scheduler, request);
    };
    // The page answers with or without trailing slashes and in either case of letters.
    for (const char* page : {"/clock", "/clock/", "/clock/INDEX.HTML", "/clock//"}) {
        const HttpReply reply = get(page);
        EXPECT_EQ(reply.status, 200) << page;
        EXPECT_EQ(reply.contentType, "text/html; charset=utf-8") << page;
        EXPECT_NE(reply.body.find("<title>Studio Clock · Kavren</title>"), std::string::npos) << page;
    }
    EXPECT_EQ(get("/clock/foo"), (HttpReply{404, "text/plain", "Not found"}));
    for (const char* path : {"/clock/state/", "/clock/STATE"})
        EXPECT_EQ(get(path).contentType, "application/json; charset=utf-8") << path;

    Json state = Json::parse(get("/clock/state").body);
    EXPECT_TRUE(state["next"].is_null());
    EXPECT_EQ(state["style"], Json::object());
    EXPECT_TRUE(state["now"].is_number_integer());
    EXPECT_EQ(state["tz"], QDateTime::currentDateTime().offsetFromUtc());
    EXPECT_TRUE(state["recordingStart"].is_number());
    EXPECT_EQ(state["onAir"], false);

    setOptions("wrong");
    EXPECT_EQ(Json::parse(get("/clock/state").body)["style"], Json::object());
    // The stored object goes out as it is: the unknown key stays and no defaults are filled in,
    // unlike loadClockOptions().
    setOptions({{"colour", "Blue"}, {"extra", 1}});
    EXPECT_EQ(Json::parse(get("/clock/state").body)["style"], (Json{{"colour", "Blue"}, {"extra", 1}}));

    // The scheduler's clock is the real one here.
    now = QDateTime::currentDateTime();
    // "Daily" keeps this valid late in the evening: at 23:00 the event falls at 01:00, which is
    // then tomorrow's.
    event("Daily", now.addSecs(2 * 3600).toString("HH:mm:ss").toStdString());
    scheduler.setEnabled(false);
    // One running stream out of several is enough for streaming and for onAir.
    store.patch([](ProductionState& s) { s.outputsStatus.streaming[2] = true; }, false);
    state = Json::parse(get("/clock/state").body);
    EXPECT_EQ(state["schedulerEnabled"], false);
    ASSERT_TRUE(state["next"].is_object()) << state.dump();
    EXPECT_EQ(state["next"]["label"], "Top of the news");
    EXPECT_EQ(state["next"]["function"], "Cut");
    // The event's time has lost its milliseconds and the clock has moved on a little, hence the
    // tolerance of 3 seconds around two hours.
    EXPECT_NEAR(state["next"]["in"].get<double>(), 7200e3, 3000);
    // Exact, because at, now and in come from the same reply and must agree with one another.
    EXPECT_EQ(state["next"]["at"].get<std::int64_t>() - state["now"].get<std::int64_t>(),
              state["next"]["in"].get<std::int64_t>());
    EXPECT_EQ(state["streaming"], true);
    EXPECT_EQ(state["onAir"], true);
}

}  // namespace
}  // namespace kvn::test
