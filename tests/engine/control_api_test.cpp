// The control API on a running engine: snapshots read from the compositor,
// function calls over HTTP changing what the XML and JSON documents show,
// and the engine's tally and activator signals reaching TCP subscribers.
#include "audio/audio_engine.h"
#include "engine/engine_devices.h"
#include "audio/strip_meters.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "remote/control_api.h"
#include "engine_fixture.h"
#include "model/json.h"
#include "remote/http_server.h"
#include "remote/tcp_api.h"
#include "support/test_functions.h"
#include "support/serve_events.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>
#include <QTcpSocket>
#include <atomic>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace kvn::test {
namespace {

struct Got {
    int status = 0;
    std::string body;
};

class ControlApi : public EngineFixture {
protected:
    void SetUp() override
    {
        store.settings.display.outputSize = "1280x720";
        start();
        paint(0, "#ff0000");
        paint(1, "#0000ff");
        store.state.inputs[1].title = "Kamera \u00e9\u2713";
        frame();
        net::setApiBackend(controlApiBackend(*engine));
        WebSettings web;
        web.port = 0;
        std::string error;
        ASSERT_TRUE(http.start(web, {}, {}, &error)) << error;
    }
    void TearDown() override
    {
        http.stop();
        net::setApiBackend({});
    }

    void paint(std::size_t index, const char* colour)
    {
        InputState& input = store.state.inputs[index];
        input.type = "Colour";
        input.source.colour = colour;
    }

    // Sources follow the show, then one frame is drawn.
    void frame()
    {
        engine->sources().syncSources();
        settle();
        now += 20;
        engine->tick(now);
        settle();
    }

    Got get(const std::string& path)
    {
        const int port = http.port();
        return whileServing([&] {
            auto result = httplib::Client("127.0.0.1", port).Get(path);
            return result ? Got{result->status, result->body} : Got{-1, httplib::to_string(result.error())};
        });
    }

    QImage jpeg(const std::string& path)
    {
        const Got got = get(path);
        EXPECT_EQ(got.status, 200) << path << ": " << got.body;
        QImage image;
        image.loadFromData(QByteArray::fromStdString(got.body), "jpeg");
        return image;
    }

    double now = 0;
    net::HttpServer http;
};

// A client of the TCP API listening on a free loopback port, with what it received.
struct TcpSession {
    TcpSession()
    {
        listening = tcp.listen(0, true);
        QObject::connect(&client, &QTcpSocket::readyRead, [this] { received += client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, tcp.port());
    }
    bool linesArrived(int n)
    {
        return serveUntil([&] { return received.count("\r\n") >= n; });
    }

    net::TcpApi tcp;
    QTcpSocket client;
    QByteArray received;
    bool listening = false;
};

bool reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool bluish(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }

TEST_F(ControlApi, SnapshotsOfTheProgrammeAndOfAnInput)
{
    const QImage programme = jpeg("/snapshot.jpg?w=640");
    EXPECT_EQ(programme.size(), QSize(640, 360));
    EXPECT_TRUE(reddish(programme.pixel(320, 180))) << std::hex << programme.pixel(320, 180);
    // A second request within the capture's frames takes its read-back.
    frame();
    EXPECT_EQ(jpeg("/snapshot.jpg?w=640").size(), QSize(640, 360));

    const QImage second = jpeg("/snapshot.jpg?source=2&w=abc");  // w=abc: the default 640
    EXPECT_EQ(second.size(), QSize(640, 360));
    EXPECT_TRUE(bluish(second.pixel(320, 180))) << std::hex << second.pixel(320, 180);
    // h 562.5 rounds to 563; the capture is made even and the JPEG keeps it.
    EXPECT_EQ(jpeg("/snapshot.jpg?source=Preview&w=1000").size(), QSize(1000, 562));
    EXPECT_EQ(jpeg("/snapshot.jpg?w=99999").size(), QSize(3840, 2160));  // a programme smaller than asked
    EXPECT_EQ(get("/snapshot.jpg?source=9").status, 404);
}

TEST_F(ControlApi, CapturedSnapshotsStandTheRightWayUp)
{
    store.state.inputs[0].type = "ColourBars";  // bars above, other colours below
    frame();
    const QImage readNow = jpeg("/snapshot.jpg?w=480");  // the first request reads back on the spot
    frame();
    const QImage captured = jpeg("/snapshot.jpg?w=480");  // then the capture's read-back serves
    ASSERT_EQ(captured.size(), readNow.size());
    for (const QPoint p : {QPoint(30, 40), QPoint(30, 230), QPoint(450, 40), QPoint(450, 250)}) {
        const QRgb a = readNow.pixel(p);
        const QRgb b = captured.pixel(p);
        EXPECT_NEAR(qRed(a), qRed(b), 24) << p.x() << "," << p.y();
        EXPECT_NEAR(qGreen(a), qGreen(b), 24) << p.x() << "," << p.y();
        EXPECT_NEAR(qBlue(a), qBlue(b), 24) << p.x() << "," << p.y();
    }
    EXPECT_NE(readNow.pixel(30, 40), readNow.pixel(30, 230));  // the picture differs top to bottom
}

// A throwaway module: its init registers one function through the context
// it is handed, and its step puts the input Input names into preview.
void initPreviewModule(const ModuleContext& context)
{
    context.functions->add("Tests", {{.name = "TestPreview",
                                      .help = "Put the Input into preview.",
                                      .params = {FunctionParam::Input},
                                      .run = [](FunctionContext& c) {
                                          if (c.inputKey.empty())
                                              throw ApiError("TestPreview needs an input");
                                          const std::string key = c.inputKey;
                                          c.engine.store().patch([&](ProductionState& show) { show.preview = key; },
                                                                 false);
                                      }}});
}

TEST_F(ControlApi, AModulesFunctionAnswersOverHttpAndTcp)
{
    const RegistrationScope registrations;  // the function goes with the test
    initPreviewModule(programContext());

    const Got done = get("/api/?function=TestPreview&input=1");
    EXPECT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.body, "Function completed successfully.");
    EXPECT_EQ(get("/api?XPath=vmix/preview").body, "1");
    const Json state = parseJson(get("/statejson").body);
    EXPECT_EQ(state["preview"], 1);
    EXPECT_EQ(state["inputs"][0]["tally"], 1);  // on air and in preview: on air wins
    const Got refused = get("/api/?function=testpreview&input=9");
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.body, "TestPreview needs an input");
    const Got unknown = get("/api?Function=NoSuchThing");
    EXPECT_EQ(unknown.status, 500);
    EXPECT_EQ(unknown.body, "Function not found: NoSuchThing");

    TcpSession session;
    ASSERT_TRUE(session.listening);
    ASSERT_TRUE(session.linesArrived(1));  // the greeting with the version
    session.received.clear();
    session.client.write("FUNCTION TestPreview Input=2\r\n");
    ASSERT_TRUE(session.linesArrived(1));
    EXPECT_EQ(session.received, "FUNCTION OK Completed\r\n");
    EXPECT_EQ(store.state.preview, store.state.inputs[1].key);
    session.received.clear();
    session.client.write("FUNCTION TestPreview\r\n");
    ASSERT_TRUE(session.linesArrived(1));
    EXPECT_EQ(session.received, "FUNCTION ER TestPreview needs an input\r\n");
    EXPECT_EQ(store.state.preview, store.state.inputs[1].key);
}

TEST_F(ControlApi, TheXmlStateShowsTheMetersTheTickRead)
{
    AudioEngine& audio = *engine->devices().audioEngine();
    audio.stop();  // the meters hold what the test writes
    audio.meters("master")->outputPeak[0].store(0.5f);
    audio.meters("master")->outputPeak[1].store(0.25f);
    EXPECT_EQ(get("/api?XPath=vmix/audio/master/@meterF1").body, "0");  // not read yet
    frame();
    EXPECT_EQ(get("/api?XPath=vmix/audio/master/@meterF1").body, "0.5");
    EXPECT_EQ(get("/api?XPath=vmix/audio/master/@meterF2").body, "0.25");
}

TEST_F(ControlApi, TcpClientsReadTheShowAndFollowTheEngineSignals)
{
    TcpSession session;
    ASSERT_TRUE(session.listening);
    QTcpSocket& client = session.client;
    QByteArray& received = session.received;
    const auto linesArrived = [&](int n) { return session.linesArrived(n); };
    client.write("XML\r\nSUBSCRIBE TALLY\r\n");
    ASSERT_TRUE(linesArrived(5));
    const QList<QByteArray> lines = received.split('\n');
    const QByteArray doc = lines[2].chopped(1);
    EXPECT_EQ(lines[1].chopped(1), "XML " + QByteArray::number(doc.size() + 2));
    EXPECT_TRUE(doc.contains("Kamera \xc3\xa9\xe2\x9c\x93"));
    EXPECT_EQ(lines[4].chopped(1), "TALLY OK 12");  // input 1 on air, input 2 in preview
    received.clear();

    // Input 2 comes in as an overlay: on air too, announced with the next publication.
    client.write("FUNCTION OverlayInput1In Input=2\r\n");
    ASSERT_TRUE(linesArrived(1));
    EXPECT_EQ(received, "FUNCTION OK Completed\r\n");
    received.clear();
    frame();
    frame();
    ASSERT_TRUE(linesArrived(1));
    EXPECT_EQ(received, "TALLY OK 11\r\n");

    received.clear();
    client.write("SUBSCRIBE ACTS\r\nACTS Overlay1 2\r\n");
    ASSERT_TRUE(linesArrived(2));
    EXPECT_EQ(received, "SUBSCRIBE OK ACTS\r\nACTS OK Overlay1 2 1\r\n");
    received.clear();
    Q_EMIT engine->acts(QStringLiteral("InputPreview"), 1, QStringLiteral("1"));
    ASSERT_TRUE(linesArrived(1));
    EXPECT_EQ(received, "ACTS OK InputPreview 1 1\r\n");
}

}  // namespace
}  // namespace kvn::test
