// PTZ cameras: the VISCA and Panasonic command tables, addresses, the
// datagrams that reach a loopback camera (VISCA over IP sequence numbers,
// tally once per change), PTZ virtual inputs and the preview follower, the
// Panasonic queue against a camera that answers late, and digital PTZ.
#include "engine/engine.h"
#include "engine/switcher.h"
#include "engine/tally.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/json.h"
#include "model/store.h"
#include "remote/ptz/ptz.h"
#include "remote/ptz/ptz_internal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <cmath>

namespace kvn {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    // Exactly enough for a space, two digits and the closing zero. The space goes before each byte
    // but the first, so the text has none at its end.
    char cell[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%s%02X", out.empty() ? "" : " ", b);
        out += cell;
    }
    return out;
}

std::string hex(const QByteArray& bytes)
{
    // QByteArray holds char, which may be signed; converting to unsigned bytes first keeps 0xFF as
    // FF instead of a negative number.
    return hex(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Settings with no camera link and with preset -1, which means none: a plain camera, not a virtual
// input.
PtzState ptzOf(const std::string& deviceType, const std::string& address, bool tally = false)
{
    return {.deviceType = deviceType, .address = address, .speed = 0.5, .tally = tally, .thumbnail = false,
            .camera = {}, .preset = -1};
}

TEST(PtzCommands, ViscaAndPanasonicForms)
{
    struct Case {
        const char* name;
        double speed;
        int preset;
        const char* visca;      // "" : none
        const char* panasonic;  // "" : none
    };
    // VISCA sends speeds of 01 to 18 hex for pan and 01 to 14 hex for tilt; 0.5 gives 0D and 0B.
    // Panasonic sends positions round a resting 50: left at 0.5 is 25, full right 99 and full left
    // 01. Speeds above 1 count as 1, and NaN as 0.5. Preset 130 shows how the forms differ: 02 for
    // VISCA, but the last two decimal digits, 30, for Panasonic. A preset command without a preset
    // has no form.
    const Case cases[] = {
        {"PTZMoveLeft", 0.5, -1, "81 01 06 01 0D 0B 01 03 FF", "#PTS2550"},
        {"PTZMoveUpRight", 1, -1, "81 01 06 01 18 14 02 01 FF", "#PTS9999"},
        {"PTZMoveDownRight", 7, -1, "81 01 06 01 18 14 02 02 FF", "#PTS9901"},
        {"PTZMoveStop", 0.5, -1, "81 01 06 01 0D 0B 03 03 FF", "#PTS5050"},
        {"PTZMoveDown", 0.001, -1, "81 01 06 01 01 01 03 02 FF", "#PTS5049"},  // s is at least 1
        {"PTZZoomIn", 0.5, -1, "81 01 04 07 24 FF", "#Z75"},
        {"PTZZoomOut", 1, -1, "81 01 04 07 37 FF", "#Z01"},
        {"PTZFocusNear", 0, -1, "81 01 04 08 30 FF", "#F49"},
        {"PTZFocusAuto", 0.5, -1, "81 01 04 38 02 FF", "#D11"},
        {"PTZHome", 0.5, -1, "81 01 06 04 FF", "#APC80008000"},
        {"PTZTallyOn", 0.5, -1, "81 01 7E 01 0A 00 02 FF", "#DA1"},
        {"PTZTallyOff", 0.5, -1, "81 01 7E 01 0A 00 03 FF", "#DA0"},
        {"PTZMemoryRecall", 0.5, 130, "81 01 04 3F 02 02 FF", "#R30"},
        {"PTZMemorySet", 0.5, 4, "81 01 04 3F 01 04 FF", "#M04"},
        {"PTZMemorySet", 0.5, -1, "", ""},
        {"PTZCreateVirtualInput", 0.5, -1, "", ""},
        {"PTZMoveLeft", NAN, -1, "81 01 06 01 0D 0B 01 03 FF", "#PTS2550"},
        {"PTZMoveLeft", 1e300, -1, "81 01 06 01 18 14 01 03 FF", "#PTS0150"},
    };
    for (const Case& c : cases) {
        // No command is turned into an empty text here, so one comparison covers both the bytes
        // and their absence.
        const auto visca = viscaPayload(c.name, c.speed, c.preset);
        EXPECT_EQ(visca ? hex(*visca) : "", c.visca) << c.name << " " << c.speed;
        EXPECT_EQ(panasonicCommandText(c.name, c.speed, c.preset).value_or(""), c.panasonic) << c.name;
    }
}

TEST(PtzCommands, SpeedsFromValues)
{
    // An empty value takes the fallback, here 0.3. Zero, negative, unreadable and infinite values
    // give 0.5, and "1e400" does too because it overflows. A leading number is enough, as in
    // "0.25x". Large finite values pass unchanged, since limiting them is left to the command
    // builders.
    const std::pair<const char*, double> cases[] = {{"", 0.3},    {"0", 0.5},     {"-1", 0.5},    {"abc", 0.5},
                                                    {"nan", 0.5}, {"inf", 0.5},   {"1e400", 0.5}, {"0.25x", 0.25},
                                                    {"2", 2},     {"1e300", 1e300}};
    for (const auto& [value, speed] : cases)
        EXPECT_EQ(ptzSpeed(value, 0.3), speed) << value;
}

TEST(PtzTargets, KindsAndAddresses)
{
    struct Case {
        const char* deviceType;
        const char* inputType;
        const char* address;
        PtzTarget::Kind kind;
        const char* host;
        int port;
    };
    using K = PtzTarget::Kind;
    const Case cases[] = {
        {"PTZ Optics VISCA UDP", "Colour", " 10.0.0.5 ", K::viscaUdp, "10.0.0.5", 1259},
        {"iSmart VISCA UDP", "Colour", "cam:1300", K::viscaUdp, "cam", 1300},
        {"Sony CGI PTZ", "Colour", "cam", K::viscaIp, "cam", 52381},
        {"Panasonic CGI PTZ", "Colour", "http://cam:8080/cgi-bin/x", K::panasonic, "cam", 8080},
        {"Panasonic CGI PTZ", "Colour", "HTTP://x", K::panasonic, "HTTP", 80},
        {"Panasonic CGI PTZ", "Colour", "cam:0", K::panasonic, "cam", 80},
        {"Panasonic CGI PTZ", "Colour", "cam:", K::panasonic, "cam", 80},
        {"Panasonic CGI PTZ", "Colour", ":0", K::panasonic, ":0", 80},  // a colon first is part of the host
        {"Panasonic CGI PTZ", "Colour", " ", K::panasonic, "", 80},
        {"Panasonic CGI PTZ", "Colour", "cam:70000", K::panasonic, "cam", -1},
        {"None", "NDI", "cam", K::none, "", 0},
        {"NDI PTZ", "NDI", "cam", K::none, "", 0},
        {"None", "Colour", "cam", K::digital, "", 0},
        {"UVC PTZ", "NDI", "cam", K::digital, "", 0},
        {"ptz optics visca udp", "Colour", "cam", K::digital, "", 0},
    };
    for (const Case& c : cases) {
        InputState input;
        input.type = c.inputType;
        input.ptz = ptzOf(c.deviceType, c.address);
        const PtzTarget target = ptzTarget(input);
        EXPECT_EQ(target.kind, c.kind) << c.deviceType << " " << c.address;
        EXPECT_EQ(target.host, c.host) << c.address;
        EXPECT_EQ(target.port, c.port) << c.address;
    }
    // An input that has no PTZ settings can still be moved digitally.
    InputState bare;
    EXPECT_EQ(ptzTarget(bare).kind, K::digital);
}

// Waits on the event loop until `done` or 5 s.
bool settleUntil(const std::function<bool()>& done, int ms = 5000)
{
    // The condition is checked again at the end, so one that came true in the last round still
    // counts. It is called many times and may do work itself, such as reading a socket.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A camera on a loopback UDP port: the datagrams it got, in hex.
class UdpCamera {
public:
    // Port 0 lets the system pick a free port, which address() then passes on.
    UdpCamera() { socket_.bind(QHostAddress::LocalHost, 0); }
    int port() const { return socket_.localPort(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
    // Returns all datagrams since the camera was made, not just new ones, so counts in a test add
    // up: a third command means received(3). If too few arrive it gives up after 2 s and returns
    // what it has, so asking for one more than expected is how a test shows that nothing was sent.
    std::vector<std::string> received(std::size_t count)
    {
        settleUntil([&] {
            // Empties the socket in each round, so surplus datagrams that have arrived are kept
            // too and appear in the size.
            while (socket_.hasPendingDatagrams()) {
                // Sized from the waiting datagram, because a buffer that is too small would cut it
                // short.
                QByteArray datagram(int(socket_.pendingDatagramSize()), 0);
                socket_.readDatagram(datagram.data(), datagram.size());
                got_.push_back(hex(datagram));
            }
            return got_.size() >= count;
        }, 2000);
        return got_;
    }

private:
    QUdpSocket socket_;
    std::vector<std::string> got_;
};

class PtzModule : public ::testing::Test {
protected:
    // The resolver is process-wide, and the one set in a test refers to that test's local
    // variables, so it must not outlive it.
    void TearDown() override { setPtzResolver({}); }

    // The key is "key-" and the title, which one test relies on when it writes "key-Cam" into
    // JSON. Renumbering after the insertion gives the new input its number.
    std::string add(const std::string& title, std::optional<PtzState> ptz, const std::string& type = "Colour")
    {
        InputState input;
        input.key = "key-" + title;
        input.title = title;
        input.type = type;
        input.ptz = std::move(ptz);
        store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
        store.renumberInputs();
        return input.key;
    }
    // Returns whether the PTZ code took the call; a declined call gives false, while a camera that
    // cannot be reached throws ApiError.
    bool run(const std::string& name, const std::string& input, const std::string& value = {})
    {
        FunctionCall call;
        call.params = {{"Function", name}, {"Input", input}, {"Value", value}};
        return handlePtzFunction(engine, name, call);
    }
    // Turns the thrown error into text. "no failure" covers both an accepted and a declined call,
    // so it does not prove that anything was done.
    std::string failure(const std::string& name, const std::string& input, const std::string& value = {})
    {
        try {
            run(name, input, value);
        } catch (const ApiError& error) {
            return error.what();
        }
        return "no failure";
    }
    // The key has to exist, as the lookup's result is used unchecked.
    const InputState& input(const std::string& key) const { return *store.inputByKey(key); }

    Store store;
    Engine engine{store};
    UdpCamera camera;
};

TEST_F(PtzModule, DrivesViscaCamerasAndRefusesBadAddresses)
{
    // A second socket, so that a sequence number kept per camera can be told from a shared one.
    UdpCamera second;
    const std::string raw = add("Raw", ptzOf("PTZ Optics VISCA UDP", camera.address()));
    const std::string ip1 = add("Ip1", ptzOf("Sony VISCA over IP", camera.address()));
    const std::string ip2 = add("Ip2", ptzOf("Sony VISCA over IP", second.address()));
    EXPECT_TRUE(run("PTZMoveLeft", raw, "0.5"));
    EXPECT_TRUE(run("PTZFocusAuto", ip1));
    EXPECT_TRUE(run("PTZTallyOn", ip2));
    EXPECT_TRUE(run("PTZMoveStop", ip1));
    const std::vector<std::string> first = camera.received(3);
    const std::vector<std::string> other = second.received(1);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(first[0], "81 01 06 01 0D 0B 01 03 FF");
    // The sequence number is the process's, shared by both cameras.
    const auto sequence = [](std::string datagram) {
        std::erase(datagram, ' ');
        return std::stoul(datagram.substr(8, 8), nullptr, 16);
    };
    // The header ends its first half with the payload's length, here 6 bytes. All eight header
    // bytes take 24 characters with their spaces, so the VISCA command starts at 24.
    EXPECT_EQ(first[1].substr(0, 12), "01 00 00 06 ");
    EXPECT_EQ(first[1].substr(24), "81 01 04 38 02 FF");
    EXPECT_EQ(other[0].substr(24), "81 01 7E 01 0A 00 02 FF");
    // The commands alternated between the cameras: Ip1 got n, Ip2 got n + 1 and Ip1 then n + 2.
    // Each camera alone therefore sees gaps.
    EXPECT_EQ(sequence(other[0]), sequence(first[1]) + 1);
    EXPECT_EQ(sequence(first[2]), sequence(first[1]) + 2);

    int lookups = 0;
    // Returns a null address, which is how a failed lookup looks, and counts how often it is
    // asked.
    setPtzResolver([&](const QString&) {
        ++lookups;
        return QHostAddress();
    });
    const std::string named = add("Named", ptzOf("PTZ Optics VISCA UDP", "cam.invalid"));
    EXPECT_FALSE(run("PTZMemorySet", named));  // no form by name: declined before any lookup
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(failure("PTZMoveLeft", named), "PTZ: unknown camera address cam.invalid");
    EXPECT_EQ(lookups, 1);
    // Nothing is left once the scheme and the path are removed, which is reported as a missing
    // address rather than an unknown one.
    const std::string none = add("None", ptzOf("PTZ Optics VISCA UDP", "http:///"));
    EXPECT_EQ(failure("PTZMoveLeft", none), kPtzNoAddress);
    const std::string colon = add("Colon", ptzOf("PTZ Optics VISCA UDP", ":0"));
    EXPECT_EQ(failure("PTZMoveLeft", colon), "PTZ: unknown camera address :0");
    // The number itself is a valid address, but port 70000 does not exist. The message names the
    // host without the port.
    const std::string wide = add("Wide", ptzOf("PTZ Optics VISCA UDP", "127.0.0.1:70000"));
    EXPECT_EQ(failure("PTZMoveLeft", wide), "PTZ: unknown camera address 127.0.0.1");
    const std::string panasonic = add("Pana", ptzOf("Panasonic CGI PTZ", "a#b"));
    EXPECT_EQ(failure("PTZMoveLeft", panasonic), "PTZ: unknown camera address a#b");
}

// The system's lookup answers later: the command returns at once and the
// datagrams wait for the address, in order.
TEST_F(PtzModule, ANameIsLookedUpWithoutHoldingTheCaller)
{
    const std::string named =
        add("Local", ptzOf("PTZ Optics VISCA UDP", "localhost:" + std::to_string(camera.port())));
    // No resolver is set here, so the name goes through the system's lookup. Both commands return
    // true before any answer is in, and the stop must not overtake the move, or the camera would
    // keep turning.
    EXPECT_TRUE(run("PTZMoveLeft", named, "0.5"));
    EXPECT_TRUE(run("PTZMoveStop", named));
    const std::vector<std::string> got = camera.received(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "81 01 06 01 0D 0B 01 03 FF");
    EXPECT_EQ(got[1], "81 01 06 01 0D 0B 03 03 FF");
    EXPECT_TRUE(run("PTZMoveRight", named, "0.5"));  // the address is kept now
    // The count includes the two earlier datagrams, so this waits for one more.
    EXPECT_EQ(camera.received(3).size(), 3u);
}

TEST_F(PtzModule, NdiCamerasAreDeclinedUnlessTheyNameAProtocol)
{
    const std::string ndi = add("Ndi", PtzState{}, "NDI");
    // Declined with false instead of an error, and so is a call for an input that does not exist.
    EXPECT_FALSE(run("PTZMoveLeft", ndi));
    EXPECT_FALSE(run("PTZMoveLeft", "nobody"));
    // A known protocol in the device type outweighs the NDI input type, so the same input is now
    // driven over VISCA.
    engine.patchInput(ndi, [&](InputState& in) { in.ptz = ptzOf("PTZ Optics VISCA UDP", camera.address()); });
    EXPECT_TRUE(run("PTZMoveLeft", ndi, "1"));
    EXPECT_EQ(camera.received(1), std::vector<std::string>{"81 01 06 01 18 14 01 03 FF"});
}

TEST_F(PtzModule, VirtualInputsStorePresetsAndFollowThePreview)
{
    const std::string cam = add("Cam", ptzOf("PTZ Optics VISCA UDP", camera.address(), true));
    const std::string other = add("Other", std::nullopt);
    // Creates an input linked to the camera and has the camera store where it stands. Presets
    // count from 0 but titles from 1, so the first is preset 0 and "Position 1".
    EXPECT_TRUE(run("PTZCreateVirtualInput", cam));
    const InputState& first = store.state.inputs.back();
    EXPECT_EQ(first.title, "Cam - Position 1");
    EXPECT_EQ(first.virtualOf, cam);
    ASSERT_TRUE(first.ptz);
    EXPECT_EQ(first.ptz->camera, cam);
    EXPECT_EQ(first.ptz->preset, 0);
    EXPECT_EQ(first.ptz->address, camera.address());
    // Copied now because first refers into the input list, and the next creation adds to that
    // list.
    const std::string v1 = first.key;
    // Presets 0 and 3 in use: the next is 4, also when asked of a virtual input.
    store.patch([](ProductionState& show) { show.inputs.back().ptz->preset = 3; }, true);
    // The new preset is one above the highest in use, so the gap at 1 and 2 is not filled. The new
    // input is linked to the real camera, not to the virtual input it was asked of.
    EXPECT_TRUE(run("PTZCreateVirtualInput", v1));
    EXPECT_EQ(store.state.inputs.back().title, "Cam - Position 5");
    EXPECT_EQ(store.state.inputs.back().ptz->camera, cam);
    EXPECT_EQ(camera.received(2), (std::vector<std::string>{"81 01 04 3F 01 00 FF", "81 01 04 3F 01 04 FF"}));

    // Into preview: recalled; the camera on air: the preview never moves it.
    const auto preview = [&](const std::string& key) {
        store.patch([&](ProductionState& show) { show.preview = key; }, false);
        followPreview(engine);
    };
    preview(v1);
    EXPECT_EQ(camera.received(3).back(), "81 01 04 3F 02 03 FF");
    // Moves the preview away, so that the next choice of a virtual input is a change again.
    preview(other);
    engine.switcher().cut(kMainMix, cam);
    // The follower goes by the computed tally, so it must be brought up to date after the cut;
    // otherwise the camera would still count as off air.
    engine.tally().computeTally();
    preview(store.state.inputs.back().key);
    preview(v1);
    // Asks for a fourth datagram that must not come: recalling a preset now would swing the
    // picture viewers are seeing.
    EXPECT_EQ(camera.received(4).size(), 3u);

    // Tally: one command per change of the camera's on-air state.
    sendCameraTally(engine);
    sendCameraTally(engine);
    EXPECT_EQ(camera.received(4), (std::vector<std::string>{"81 01 04 3F 01 00 FF", "81 01 04 3F 01 04 FF",
                                                           "81 01 04 3F 02 03 FF", "81 01 7E 01 0A 00 02 FF"}));
    // The virtual input on air keeps the camera's lamp on.
    engine.switcher().cut(kMainMix, v1);
    engine.tally().computeTally();
    sendCameraTally(engine);
    engine.switcher().cut(kMainMix, other);
    engine.tally().computeTally();
    sendCameraTally(engine);
    EXPECT_EQ(camera.received(5).back(), "81 01 7E 01 0A 00 03 FF");
    // Exactly one more than before: the off command. A sixth would mean that the cut to the
    // virtual input had sent something.
    EXPECT_EQ(camera.received(5).size(), 5u);

    EXPECT_EQ(failure("PTZMoveToVirtualInputPositionByIndex", cam, "3"), "PTZ: the camera has no virtual input 3");
    // A text that is no number picks the first virtual input, whose preset is 3. The call is made
    // on a virtual input and works as it would on the camera.
    EXPECT_TRUE(run("PTZMoveToVirtualInputPositionByIndex", v1, "abc"));
    EXPECT_EQ(camera.received(6).back(), "81 01 04 3F 02 03 FF");
    EXPECT_EQ(failure("PTZUpdateVirtualInput", other),
              "Not a PTZ virtual input (create one with PTZCreateVirtualInput)");
    const auto isCamera = [&](const InputState& in) { return in.key == cam; };
    store.patch([&](ProductionState& show) { std::erase_if(show.inputs, isCamera); }, true);
    // Moving to a stored position needs the camera's own input, so it fails once that is removed.
    // Plain movement, checked next, uses the address copied when the virtual input was made.
    EXPECT_EQ(failure("PTZMoveToVirtualInputPosition", v1), "The camera of this PTZ virtual input was removed");
    // Its own copy of the settings still reaches the camera.
    EXPECT_TRUE(run("PTZMoveStop", v1));
    EXPECT_EQ(camera.received(7).back(), "81 01 06 01 0D 0B 03 03 FF");
}

TEST_F(PtzModule, VirtualInputsOfDigitalCamerasCopyPositions)
{
    const std::string cam = add("Cam", std::nullopt);
    EXPECT_TRUE(run("PTZCreateVirtualInput", cam));
    const std::string v = store.state.inputs.back().key;
    // The camera had no PTZ settings, but the virtual input gets its own, as they carry the link
    // to the camera.
    EXPECT_EQ(input(v).ptz->deviceType, "None");
    engine.patchInput(cam, [](InputState& in) { in.positionMain.zoom = 2, in.positionMain.panX = 0.5; });
    // A digital camera has no presets to store, so updating copies its picture position into the
    // virtual input, and moving copies it back. The camera is reset in between to make the second
    // copy visible.
    EXPECT_TRUE(run("PTZUpdateVirtualInput", v));
    EXPECT_EQ(input(v).positionMain.zoom, 2);
    engine.patchInput(cam, [](InputState& in) { in.positionMain = {}; });
    EXPECT_TRUE(run("PTZMoveToVirtualInputPosition", v));
    EXPECT_EQ(input(cam).positionMain.panX, 0.5);
}

TEST_F(PtzModule, APresetHoldingTextIsNoPresetAndThePositionIsCopied)
{
    const std::string cam = add("Cam", ptzOf("PTZ Optics VISCA UDP", camera.address()));
    // Starts from a copy of the camera's input, so the key must be changed before it is added to
    // the show.
    InputState position = input(cam);
    position.key = "key-position";
    // The text "two" is read as -1, the value for no preset, instead of throwing. Moving there
    // must then use the position stored in the input.
    from_json(parseJson(R"({"deviceType":"PTZ Optics VISCA UDP","camera":"key-Cam","preset":"two"})"),
              *position.ptz);
    ASSERT_EQ(position.ptz->preset, -1);
    position.positionMain.zoom = 3;
    store.patch([&](ProductionState& show) { show.inputs.push_back(position); }, true);
    EXPECT_TRUE(run("PTZMoveToVirtualInputPosition", "key-position"));
    EXPECT_EQ(input(cam).positionMain.zoom, 3);
    // Waits the full 2 s, as no datagram is expected.
    EXPECT_TRUE(camera.received(1).empty());  // nothing recalled
}

TEST_F(PtzModule, DigitalPtzAnimatesThePicturePosition)
{
    const std::string bars = add("Bars", std::nullopt);
    const std::string other = add("Other", std::nullopt);
    EXPECT_TRUE(run("PTZMoveLeft", bars, "1"));
    // The animation is stepped by hand, which makes the values exact and independent of a timer.
    digitalTick();
    // The pan is not cancelled by having no room: it is still active below and takes effect in the
    // tick in which the zoom rises above 1.
    EXPECT_EQ(input(bars).positionMain.panX, 0);  // zoom 1 leaves no room to pan
    EXPECT_TRUE(run("PTZZoomIn", bars, "0.5"));
    digitalTick();
    EXPECT_DOUBLE_EQ(input(bars).positionMain.zoom, 1.01);
    EXPECT_DOUBLE_EQ(input(bars).positionMain.panX, 0.01);
    // Stops the pan alone. The zoom is a movement of its own and is multiplied by 1.01 again in
    // the next tick, while panX stays at 0.01.
    EXPECT_TRUE(run("PTZMoveStop", bars));  // the zoom goes on
    digitalTick();
    EXPECT_DOUBLE_EQ(input(bars).positionMain.zoom, 1.01 * 1.01);
    EXPECT_DOUBLE_EQ(input(bars).positionMain.panX, 0.01);
    EXPECT_TRUE(run("PTZZoomIn", bars, "1e300"));
    digitalTick();
    // A huge speed ends at the largest zoom, 5. The pan is checked as well, since an infinite
    // value in between would make it NaN.
    EXPECT_EQ(input(bars).positionMain.zoom, 5);
    EXPECT_TRUE(std::isfinite(input(bars).positionMain.panX));
    // Focus is accepted for a digital camera, but tally is declined.
    EXPECT_TRUE(run("PTZFocusNear", bars));
    EXPECT_FALSE(run("PTZTallyOn", bars));
    EXPECT_TRUE(run("PTZZoomOut", other, "1"));
    // Puts the position back and ends the movement of bars too, which is why just one moving input
    // is counted below.
    EXPECT_TRUE(run("PTZHome", bars));
    EXPECT_EQ(input(bars).positionMain, Position{});
    // Removed while it moves: dropped at the next step.
    store.patch([&](ProductionState& show) { show.inputs.pop_back(); }, true);
    // The removed input, other, is still counted here. The tick has to notice that it is gone and
    // drop it, not look it up and use a missing input.
    EXPECT_EQ(digitalMoving(), 1u);
    digitalTick();
    EXPECT_EQ(digitalMoving(), 0u);
}

// A Panasonic camera that answers only when told: the request lines it got.
class SlowCamera {
public:
    SlowCamera()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // Several connections may wait behind one signal, so all of them are taken.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    // Assumes the whole request arrives in one read; just its first line is kept
                    // for the comparison.
                    const QByteArray request = socket->readAll();
                    lines_.push_back(request.left(request.indexOf('\r')).toStdString());
                    // The socket is remembered but not answered, which keeps the request in flight
                    // from the sender's point of view. It belongs to the server and goes with it,
                    // so it is not deleted here.
                    waiting_.push_back(socket);
                });
        });
    }
    PtzTarget target() const { return {PtzTarget::Kind::panasonic, "127.0.0.1", server_.serverPort()}; }
    void answer()
    {
        // The empty body with its length given completes the reply at once, without closing the
        // connection. The list is cleared so that no request is answered twice.
        for (QTcpSocket* socket : waiting_)
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        waiting_.clear();
    }
    std::vector<std::string> lines_;

private:
    QTcpServer server_;
    std::vector<QTcpSocket*> waiting_;
};

TEST(PanasonicQueue, OneRequestInFlightAndWaitingMovesCollapse)
{
    SlowCamera camera;
    // The first move goes out at once and the rest wait. The stop takes the place of the waiting
    // right move, ahead of the tally command, and the zoom stop replaces the zoom. With the recall
    // below, seven commands become five requests.
    for (const char* name : {"PTZMoveLeft", "PTZMoveRight", "PTZTallyOn", "PTZMoveStop", "PTZZoomIn", "PTZZoomStop"})
        EXPECT_TRUE(panasonicCommand(camera.target(), name, 0.5, -1));
    EXPECT_TRUE(panasonicCommand(camera.target(), "PTZMemoryRecall", 0.5, 2));
    // Without a preset there is no command to queue, so this is refused and must not appear among
    // the requests.
    EXPECT_FALSE(panasonicCommand(camera.target(), "PTZMemoryRecall", 0.5, -1));
    ASSERT_TRUE(settleUntil([&] { return camera.lines_.size() == 1; }));
    // %23 is the # of the command, escaped because a plain one would end the address. The order
    // shows that a replaced command keeps its place in the queue.
    const std::vector<std::string> expected = {
        "GET /cgi-bin/aw_ptz?cmd=%23PTS2550&res=1 HTTP/1.1", "GET /cgi-bin/aw_ptz?cmd=%23PTS5050&res=1 HTTP/1.1",
        "GET /cgi-bin/aw_ptz?cmd=%23DA1&res=1 HTTP/1.1", "GET /cgi-bin/aw_ptz?cmd=%23Z50&res=1 HTTP/1.1",
        "GET /cgi-bin/aw_ptz?cmd=%23R02&res=1 HTTP/1.1"};
    // One answer must release exactly one request. If two were sent together, the size could pass
    // the expected count and the wait would fail.
    for (std::size_t sent = 1; sent < expected.size(); ++sent) {
        camera.answer();
        ASSERT_TRUE(settleUntil([&] { return camera.lines_.size() == sent + 1; })) << sent;
    }
    EXPECT_EQ(camera.lines_, expected);
}

TEST(PanasonicQueue, ACameraThatNeverAnswersTimesOutAndTheNextGoes)
{
    SlowCamera camera;
    EXPECT_TRUE(panasonicCommand(camera.target(), "PTZMoveLeft", 0.5, -1));
    EXPECT_TRUE(panasonicCommand(camera.target(), "PTZMoveStop", 0.5, -1));
    ASSERT_TRUE(settleUntil([&] { return camera.lines_.size() == 1; }));
    // The camera is not answered at all, so the second request can go only after the first has
    // timed out. The wait is raised to 6 s to leave room for that.
    EXPECT_TRUE(settleUntil([&] { return camera.lines_.size() == 2; }, 6000));
    EXPECT_EQ(camera.lines_.back(), "GET /cgi-bin/aw_ptz?cmd=%23PTS5050&res=1 HTTP/1.1");
}

}  // namespace
}  // namespace kvn
