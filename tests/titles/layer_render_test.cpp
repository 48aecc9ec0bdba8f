// Layer documents drawn to pixels: geometry, animation, colours, text,
// pictures from files, SVG documents and web addresses, and bad input.
#include "support/test_env.h"
#include "title_test_tools.h"
#include "titles/draw_ctx.h"
#include "titles/image_cache.h"
#include "titles/layer_render.h"
#include "titles/text_style.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

using test::near;

// Draws a document on a clear canvas of w by h and returns it for reading pixel by pixel. The
// default progress of 1 is the end of the entrance, so tests of shape and colour see layers at
// rest; dir is the folder in which a relative picture name is looked up.
QImage draw(const Json& doc, int w = 192, int h = 108, double progress = 1, const QString& dir = {})
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size holds undefined pixels, and the tests read alpha 0 as "nothing
    // drawn here".
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderCustomTitle(p, w, h, doc, 0, progress, dir);
    p.end();
    // Straight alpha is easier to judge: a half covered red pixel keeps its full red instead of
    // one scaled down by its alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The default size equals that of draw(), so one document unit is one pixel unless a test says
// otherwise.
Json doc(Json layers, int width = 192, int height = 108)
{
    return {{"format", "Kavren-title"}, {"width", width}, {"height", height}, {"layers", std::move(layers)}};
}

// A title of one layer. (`doc({layer})` would not do: a braced single Json
// is an array of one to GCC but a copy of that Json to clang.)
Json docOf(const Json& layer, int width = 192, int height = 108) { return doc(Json::array({layer}), width, height); }

// The delay of 0 makes the layer start at progress 0. Without it the start depends on the layer's
// place in the list, as the animation test shows.
Json rect(double x, double y, double w, double h, const char* fill)
{
    return {{"type", "rect"}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"fill", fill}, {"delay", 0}};
}

TEST(TitleColours, Grammar)
{
    // Green is the fallback here. In hex the alpha comes last, so #FF000080 is red at 128, and in
    // rgba() it is a fraction: 0.5 gives 128, while 2 is held to 1 and gives 255. Too few
    // components, an empty text or an unknown word yield the fallback.
    struct Case {
        const char* text;
        QColor colour;
    } cases[] = {
        {"#FF000080", QColor(255, 0, 0, 128)},
        {"rgba(10, 20, 30, 2)", QColor(10, 20, 30, 255)},
        {"rgba(10,20,30,0.5)", QColor(10, 20, 30, 128)},
        {"rgb(1,2)", QColor(Qt::green)},
        {"TRANSPARENT", QColor(0, 0, 0, 0)},
        {"red", QColor(255, 0, 0)},
        {"#0F0", QColor(0, 255, 0)},
        {"", QColor(Qt::green)},
        {"not a colour", QColor(Qt::green)},
    };
    for (const Case& c : cases) {
        const QColor got = parseColour(c.text, Qt::green);
        // rgba() brings both sides to 8 bits a channel; QColor's own equality would also compare
        // the colour model and 16-bit values.
        EXPECT_EQ(got.rgba(), c.colour.rgba()) << c.text << " " << got.name(QColor::HexArgb).toStdString();
    }
    // Weight names are matched whatever their case, and a number at the start counts even with a
    // word behind it. The second argument comes back for a text that is neither.
    EXPECT_EQ(fontWeight("Bolder", 1), 700);
    EXPECT_EQ(fontWeight("regular", 1), 400);
    EXPECT_EQ(fontWeight("lighter", 1), 300);
    EXPECT_EQ(fontWeight("650 wide", 1), 650);
    EXPECT_EQ(fontWeight("heavy", 9), 9);
    EXPECT_EQ(fontWeight("", 9), 9);
}

TEST(TitleLayers, ScaleWithTheTargetAndTreatWidthZeroAs1920)
{
    // A 1920 wide document on 960 pixels is scaled by 0.5, so the box from 100 to 300 across and
    // 100 to 200 down lands on 50 to 150 and 50 to 100. Column 149 is its last, 151 is outside.
    const QImage half = draw(docOf(rect(100, 100, 200, 100, "#FF0000"), 1920, 1080), 960, 540);
    EXPECT_TRUE(near(half.pixel(51, 51), Qt::red));
    EXPECT_TRUE(near(half.pixel(149, 99), Qt::red));
    EXPECT_EQ(qAlpha(half.pixel(151, 51)), 0);
    // With a size of 0 the scale is 192 / 1920 = 0.1: the box starts at column 96 and is 10 rows
    // high, which puts column 100 inside and 90 outside.
    Json zero = docOf(rect(960, 0, 960, 100, "#00FF00"), 0, 0);
    const QImage z = draw(zero, 192, 108);
    EXPECT_TRUE(near(z.pixel(100, 5), Qt::green));
    EXPECT_EQ(qAlpha(z.pixel(90, 5)), 0);
}

TEST(TitleLayers, AnimationsAtProgressZeroAndDefaultDelays)
{
    // No animation is named, yet nothing may show at progress 0: the default entrance starts from
    // fully transparent too.
    Json fade = rect(0, 0, 192, 108, "#FF0000");
    EXPECT_EQ(qAlpha(draw(docOf(fade), 192, 108, 0).pixel(96, 54)), 0);
    Json wipe = fade;
    wipe["animation"] = "Wipe";
    EXPECT_EQ(qAlpha(draw(docOf(wipe), 192, 108, 0).pixel(96, 54)), 0);
    Json fly = rect(50, 0, 40, 40, "#FF0000");
    fly["animation"] = "Fly";
    QImage flown = draw(docOf(fly), 192, 108, 0);
    // Every fourth column is enough, as a box 40 wide could not hide between the samples.
    for (int x = 0; x < 192; x += 4)
        EXPECT_EQ(qAlpha(flown.pixel(x, 20)), 0);  // 20 px beyond the left edge
    EXPECT_TRUE(near(draw(docOf(fly), 192, 108, 1).pixel(70, 20), Qt::red));

    // Layer 9 starts at 0.36 (non-objects still count), so at 0.3 it is not drawn yet.
    Json layers = Json::array();
    // The small layers serve to push the blue one to index 9. Entry 3 is a bare number, which must
    // not end the drawing: the blue layer behind it still appears.
    for (int i = 0; i < 9; ++i)
        layers.push_back(i == 3 ? Json(7) : Json{{"type", "rect"}, {"w", 1}, {"h", 1}, {"fill", "#000000"}});
    layers.push_back({{"type", "rect"}, {"x", 100}, {"w", 20}, {"h", 20}, {"fill", "#0000FF"}});
    EXPECT_EQ(qAlpha(draw(doc(layers), 192, 108, 0.3).pixel(110, 10)), 0);
    // Some coverage is all that is asked for, since the entrance need not be over at 0.6.
    EXPECT_GT(qAlpha(draw(doc(layers), 192, 108, 0.6).pixel(110, 10)), 0);
    Json late = rect(0, 0, 40, 40, "#FF0000");
    late["delay"] = 2;  // 0.95 with a span of 0.05
    // 0.94 lies just before the limited start of 0.95, and 0.95 + 0.05 = 1, so even a delay that
    // is too long leaves the layer complete at the end.
    EXPECT_EQ(qAlpha(draw(docOf(late), 192, 108, 0.94).pixel(20, 20)), 0);
    EXPECT_TRUE(near(draw(docOf(late), 192, 108, 1).pixel(20, 20), Qt::red));
}

TEST(TitleLayers, ShapesGradientsStrokesShadowsAndHiddenLayers)
{
    Json round = rect(20, 20, 100, 60, "#0000FF");
    round["radius"] = 30;
    // The box covers 20 to 120 by 20 to 80 and its shadow 30 to 130 by 30 to 90. Column 125 is
    // therefore shadow alone, and the corner at 21, 21 is reached by neither.
    round["shadow"] = {{"x", 10}, {"y", 10}, {"colour", "#FF0000"}};
    const QImage r = draw(docOf(round));
    EXPECT_EQ(qAlpha(r.pixel(21, 21)), 0);  // the rounded corner
    EXPECT_TRUE(near(r.pixel(70, 50), Qt::blue));
    EXPECT_TRUE(near(r.pixel(125, 70), Qt::red));  // the shadow, right of the box
    Json grad = rect(0, 0, 100, 100, "#00FF00");
    // The stops win over the green fill and run from top to bottom when no direction is given. The
    // third entry is no pair of position and colour and must not spoil the other two.
    grad["gradient"] = {{"stops", {{0, "#FF0000"}, {1, "#0000FF"}, {"bad"}}}};
    const QImage g = draw(docOf(grad));
    // The wider tolerance allows for the blend: row 1 is already about 1.5% of the way to blue.
    EXPECT_TRUE(near(g.pixel(50, 1), Qt::red, 24));
    EXPECT_TRUE(near(g.pixel(50, 98), Qt::blue, 24));
    Json hidden = rect(0, 0, 100, 100, "#FF0000");
    hidden["visible"] = false;
    EXPECT_EQ(qAlpha(draw(docOf(hidden)).pixel(50, 50)), 0);
    // An empty fill means no fill, so the middle stays clear and the stroke can be judged alone on
    // the box's left edge, column 20.
    Json stroked = rect(20, 20, 60, 60, "");
    stroked["stroke"] = "#FFFF00";
    stroked["strokeWidth"] = 6;
    const QImage s = draw(docOf(stroked));
    EXPECT_TRUE(near(s.pixel(20, 50), Qt::yellow));
    EXPECT_EQ(qAlpha(s.pixel(50, 50)), 0);
}

TEST(TitleLayers, WrongTypesCountAsAbsentOrEndTheDrawing)
{
    Json lenient = rect(0, 0, 50, 50, "#FF0000");
    // A value of the wrong type reads as missing here: the layer stays opaque, still covers column
    // 25 and shows its plain fill.
    lenient["opacity"] = "full";
    lenient["x"] = "left";
    lenient["gradient"] = 5;
    EXPECT_TRUE(near(draw(docOf(lenient)).pixel(25, 25), Qt::red));
    // These three end the drawing at their own layer instead. The red box before them stays, and
    // no exception may leave renderCustomTitle, as it would fail the test.
    for (const char* bad : {R"({"type":5})", R"({"type":"rect","crop":["a",0,1,1]})", R"({"name":[1]})"}) {
        const Json layers = {rect(0, 0, 50, 50, "#FF0000"), Json::parse(bad), rect(100, 0, 50, 50, "#00FF00")};
        const QImage image = draw(doc(layers));
        EXPECT_TRUE(near(image.pixel(25, 25), Qt::red)) << bad;
        EXPECT_EQ(qAlpha(image.pixel(125, 25)), 0) << bad;  // later layers are not drawn
    }
    // A document that is an array and not an object draws nothing.
    EXPECT_EQ(qAlpha(draw(Json::array()).pixel(1, 1)), 0);
    // The braces make a null Json, not an empty array, so the background must be painted even
    // without a list of layers. A background that cannot be read as a colour becomes opaque black.
    Json bg = doc({});
    bg["background"] = "no colour";
    EXPECT_TRUE(near(draw(bg).pixel(1, 1), Qt::black));
}

TEST(TitleText, AlignmentWrappingAndShrinking)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    const QFontMetricsF fm(font);
    // The limit is the width of "aa bb" and one pixel more, so a third word has to wrap. An empty
    // line stays a line of its own, and a word wider than the limit is kept whole rather than cut.
    const QStringList wrapped = wrapLines({QStringLiteral("aa bb cc"), QString(), QStringLiteral("incomprehensibilities x")}, fm,
                                          fm.horizontalAdvance(QStringLiteral("aa bb")) + 1);
    EXPECT_EQ(wrapped, (QStringList{"aa bb", "cc", "", "incomprehensibilities", "x"}));

    // Finds the bounding box of the pixels that are more than half opaque, which leaves out faint
    // smoothed edges. An image without ink gives a null QRect of width 0.
    auto inked = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    Json text = {{"type", "text"}, {"text", "MMMM"}, {"x", 0}, {"y", 0}, {"w", 192}, {"h", 108}, {"size", 20},
                 {"font", "Liberation Sans"}, {"delay", 0}};
    const QRect left = inked(draw(docOf(text)));
    text["align"] = "right";
    text["valign"] = "bottom";
    const QRect right = inked(draw(docOf(text)));
    // Left and top are the defaults, so the first drawing hugs column 0 and the second, aligned
    // right and bottom, ends near column 191 and at least 30 rows lower.
    EXPECT_LT(left.left(), 4);
    EXPECT_GT(right.right(), 186);
    EXPECT_GT(right.bottom(), left.bottom() + 30);
    // Three lines at size 20 need about 60 rows and the box has 40, so the text must shrink to
    // fit. The alignment set above still applies; the limit of 44 leaves 4 rows of slack.
    text["text"] = "ONE VERY LONG LINE OF TEXT\nTWO\nTHREE";
    text["h"] = 40;
    text["shrink"] = true;
    const QRect shrunk = inked(draw(docOf(text)));
    EXPECT_LE(shrunk.width(), 192);
    EXPECT_LE(shrunk.height(), 44);
}

TEST(TitleText, TickerEntersAtTheRightAndLeaves)
{
    QImage image(400, 50, QImage::Format_ARGB32_Premultiplied);
    auto drawAt = [&](double seconds) {
        // One image serves all the calls, so ink from the previous moment has to go first.
        image.fill(Qt::transparent);
        QPainter p(&image);
        DrawCtx ctx;
        ctx.painter = &p;
        ctx.width = 400;
        ctx.height = 50;
        ctx.seconds = seconds;
        TitleTextDefaults style;
        style.font = "Liberation Sans";
        style.size = 30;
        ctx.drawTicker("T.Text", "NEWS", 0, 25, 400, 100, 1000, style, 1);
        p.end();
        int inkedColumns = 0, firstInk = -1;
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 50; ++y)
                if (qAlpha(image.pixel(x, y)) > 100) {
                    ++inkedColumns;
                    if (firstInk < 0)
                        firstInk = x;
                    // Leaving the column at its first inked pixel counts it once. As x rises,
                    // firstInk is the leftmost column, or -1 when nothing is drawn.
                    break;
                }
        return std::pair(inkedColumns, firstInk);
    };
    EXPECT_EQ(drawAt(0).first, 0);
    // The text starts at the right edge, 400, and moves 100 px in a second, so its left end is
    // near 300; 295 leaves a little room.
    const auto [columns, first] = drawAt(1);
    EXPECT_GT(columns, 10);
    EXPECT_GE(first, 295);
    // After ten seconds the start of the text is at 400 - 1000 = -600, and "NEWS" at size 30 is
    // much narrower than 600.
    EXPECT_EQ(drawAt(10).first, 0);  // gone, the next copy not yet in
}

TEST(TitleBlur, EdgesFadeAndSmallRadiiChangeNothing)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Copies of a QImage share their pixels until one is written to, so the original stays as it
    // was for the comparison.
    QImage same = image;
    blurImage(same, 0.4);
    EXPECT_EQ(same, image);
    QImage empty;
    // Blurring a null image has to return without harm; there is no result to check.
    blurImage(empty, 3);
    blurImage(image, 3);
    // Outside the image counts as transparent, so the corner loses alpha, while the middle is too
    // far from the edges for a radius of 3 to reach it.
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 200);
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 255);
}

TEST(TitleClock, SetThenRead)
{
    setClockMs(5000);
    const double read = clockMs();
    // The clock may move on between the two calls, so the test allows half a second instead of
    // asking for equality.
    EXPECT_GE(read, 5000);
    EXPECT_LT(read, 5500);
}

// A title's drawing thread reads what it asks for, as it asks.
void onDrawingThread(const std::function<void()>& work) { std::thread(work).join(); }

TEST(TitlePictures, FilesSvgsAndMissingOnes)
{
    const QString dir = test::freshFolder(QStringLiteral("pictures"));
    test::solidPng(dir + QStringLiteral("/red.png"), Qt::red);
    test::writeFile(dir + QStringLiteral("/wide.svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#00f"/></svg>)");
    test::writeFile(dir + QStringLiteral("/nosize.svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"><rect width="10" height="10" fill="#00f"/></svg>)");
    test::writeFile(dir + QStringLiteral("/huge.svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000"><rect width="20000" height="20000" fill="#0f0"/></svg>)");
    test::writeFile(dir + QStringLiteral("/broken.svg"), "<svg");
    onDrawingThread([&] {
        EXPECT_EQ(loadImage(QStringLiteral("red.png"), dir, {}).size(), QSize(40, 40));
        // Without a wanted size an SVG is drawn with 512 on its longer side, so 200 by 100 becomes
        // 512 by 256. With one it is fitted inside and keeps its proportions: 100 by 50.
        EXPECT_EQ(loadImage(QStringLiteral("wide.svg"), dir, {}).size(), QSize(512, 256));
        EXPECT_EQ(loadImage(QStringLiteral("wide.svg"), dir, {100, 100}).size(), QSize(100, 50));
        // A size of zero has no proportions to keep, so the result is a square of 512.
        EXPECT_EQ(loadImage(QStringLiteral("nosize.svg"), dir, {}).size(), QSize(512, 512));
        // No side goes beyond 4096, whatever size is asked for, which bounds the memory one
        // picture can take.
        EXPECT_EQ(loadImage(QStringLiteral("huge.svg"), dir, {20000, 20000}).size(), QSize(4096, 4096));
        EXPECT_TRUE(loadImage(QStringLiteral("broken.svg"), dir, {}).isNull());
        EXPECT_TRUE(loadImage(QStringLiteral("missing.png"), dir, {}).isNull());
    });
    EXPECT_EQ(resolveImagePath(QStringLiteral("file:///x/y.png"), dir), QStringLiteral("/x/y.png"));
    EXPECT_EQ(resolveImagePath(QStringLiteral(" /abs.png "), dir), QString()) << "refused, never trimmed";

    Json picture = {{"type", "image"}, {"src", "red.png"}, {"x", 0}, {"y", 0}, {"w", 80}, {"h", 40}, {"delay", 0}};
    // Drawn off the main thread, because there a first request returns a null image and the
    // picture would be absent from this single drawing.
    onDrawingThread([&] {
        QImage uniform = draw(docOf(picture), 192, 108, 1, dir);
        EXPECT_TRUE(near(uniform.pixel(40, 20), Qt::red));
        // The 40 by 40 picture already fits the 80 by 40 box, so it lies from column 20 to 60 and
        // column 5 stays clear. Stretched, it fills the box and column 5 turns red.
        EXPECT_EQ(qAlpha(uniform.pixel(5, 20)), 0);  // fitted and centred
        picture["sizeMode"] = "Stretch";
        EXPECT_TRUE(near(draw(docOf(picture), 192, 108, 1, dir).pixel(5, 20), Qt::red));
        picture["src"] = "missing.png";
        EXPECT_EQ(qAlpha(draw(docOf(picture), 192, 108, 1, dir).pixel(40, 20)), 0);
    });
}

// The GUI thread (the designer's canvas, the editor's preview) is given
// what is held and never waits for a read: a picture read for it arrives
// on a reader, and a drawing made before is counted as awaited.
TEST(TitlePictures, TheGuiThreadIsGivenPicturesOnceTheyArrive)
{
    const QString dir = test::freshFolder(QStringLiteral("gui-pictures"));
    test::solidPng(dir + QStringLiteral("/blue.png"), Qt::blue);
    test::writeFile(dir + QStringLiteral("/tall.svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="200"><rect width="100" height="200" fill="#f00"/></svg>)");
    // One raster file and one SVG, both asked for at 100 by 100: the PNG is not enlarged, while
    // the SVG of 100 by 200 is fitted to 50 by 100.
    for (const auto& [name, size] : {std::pair{"blue.png", QSize(40, 40)}, std::pair{"tall.svg", QSize(50, 100)}}) {
        const int awaited = picturesAwaited();
        // Taken before the request, since a picture that arrived before the number was read would
        // go unnoticed by the loop below.
        const int generation = imageGeneration();
        EXPECT_TRUE(loadImage(QString::fromLatin1(name), dir, {100, 100}).isNull()) << name << ": read beside";
        EXPECT_GT(picturesAwaited(), awaited) << name;
        QImage arrived;
        QElapsedTimer waited;
        waited.start();
        while (arrived.isNull() && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Asks again once the generation has moved, so the test also proves that an arrival is
            // announced and not merely found by asking repeatedly.
            if (imageGeneration() != generation)
                arrived = loadImage(QString::fromLatin1(name), dir, {100, 100});
        }
        EXPECT_EQ(arrived.size(), size) << name;
    }
}

// A web server that answers every request with 404 and counts them.
class NotFoundServer : public QTcpServer {
public:
    int requests = 0;
    NotFoundServer()
    {
        // No port is given, so the system picks a free one, which serverPort() then tells.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    // Counts one request for each readyRead, which relies on a short GET arriving
                    // in one piece over loopback.
                    ++requests;
                    s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
            }
        });
    }
};

// Runs the event loop for about this long. NotFoundServer lives on the same thread, so it accepts
// and answers only while events are processed.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(TitlePictures, AFailedWebPictureIsAskedForAgainOnlyAfterABackOff)
{
    NotFoundServer server;
    const QString url = QStringLiteral("http://127.0.0.1:%1/logo.png").arg(server.serverPort());
    // The back-off is measured on this clock, so the test can jump over the wait instead of
    // sitting through it.
    setClockMs(100000);
    // The first call starts the request and has nothing to give yet.
    EXPECT_TRUE(loadImage(url, {}, {}).isNull());
    spin(500);
    EXPECT_EQ(server.requests, 1);
    for (int i = 0; i < 20; ++i)  // every frame of an on-air ticker
        EXPECT_TRUE(loadImage(url, {}, {}).isNull());
    spin(300);
    EXPECT_EQ(server.requests, 1);
    // One second past the retry time. The failure was noted a little after 100000, and the extra
    // second covers that.
    setClockMs(100000 + kWebRetryMs + 1000);
    loadImage(url, {}, {});
    spin(500);
    EXPECT_EQ(server.requests, 2);
}

}  // namespace
}  // namespace kvn::titles
