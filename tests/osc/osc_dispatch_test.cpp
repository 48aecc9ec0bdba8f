// The address space on the process engine: which call each address builds
// (seen by the engine's observers of calls that ran), the error texts and
// the replies a real UDP peer gets, and change-only feedback.
#include "remote/osc/osc_address_space.h"
#include "remote/osc/osc_server.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"
#include "support/test_functions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <set>
#include <gtest/gtest.h>

namespace kvn::test {
namespace {

// The tag says which of the other three fields holds the value; the unused ones stay zero or
// empty.
OscArg I(std::int64_t v) { return OscArg{'i', v, 0, {}}; }
OscArg F(double v) { return OscArg{'f', 0, v, {}}; }
OscArg S(std::string v) { return OscArg{'s', 0, 0, std::move(v)}; }

// Three inputs, "Cam", "Mic" and "Clip", and every call that runs recorded.
class OscDispatch : public ::testing::Test {
protected:
    // Rebuilds the inputs in the process-wide store before each test, which clears mutes and
    // volumes an earlier test left. Calls built from /kvn/input addresses name the input by this
    // key, whether the address gave a number or a title.
    void SetUp() override
    {
        Store& store = Store::instance();
        store.patch(
            [](ProductionState& s) {
                s.inputs.clear();
                for (const char* title : {"Cam", "Mic", "Clip"}) {
                    InputState input;
                    input.key = std::string("key-") + title;
                    input.title = title;
                    s.inputs.push_back(input);
                }
            },
            true);
        // The inputs above carry no number. Renumbering gives Cam, Mic and Clip 1, 2 and 3, on
        // which addresses such as /kvn/input/2/volume depend.
        store.renumberInputs();
        // The engine outlives the fixtures: one observer for the whole run.
        static const bool observing = [] {
            // A second observer would record the same call twice and break the checks for exactly
            // one call, so the static initializer registers it once per process.
            Engine::instance().hooks().functionObservers.push_back(
                [](const FunctionCall& call) { calls().push_back(call); });
            return true;
        }();
        (void)observing;
    }
    static std::vector<FunctionCall>& calls()
    {
        static std::vector<FunctionCall> ran;
        return ran;
    }

    // Feeds the server one message as if it had arrived and returns a copy of the calls it caused.
    // The list is read as soon as handleMessage returns, so a call run later would be missed.
    std::vector<FunctionCall> run(const std::string& address, std::vector<OscArg> args = {})
    {
        calls().clear();
        OscServer::instance().handleMessage({address, std::move(args)}, QHostAddress::LocalHost, 0);
        return calls();
    }
    // Walks back from the newest log entry to one marked '!', an error. The log belongs to the
    // shared server, so the text is the newest error's, whichever message caused it.
    QString lastError() const
    {
        for (auto it = OscServer::instance().log().rbegin(); it != OscServer::instance().log().rend(); ++it)
            if (it->direction == '!')
                return it->text;
        return {};
    }
};

FunctionCall callOf(std::initializer_list<std::pair<const char*, const char*>> params)
{
    FunctionCall call;
    for (const auto& [k, v] : params)
        call.params[k] = v;
    return call;
}

TEST_F(OscDispatch, BuildsTheCallsOfTheAddressTable)
{
    // The deck functions get empty bodies, so a deck address ends in a call the observer can
    // record without a deck being driven.
    const ScopedFunctions fakes({
        {.name = "DeckPress", .runCall = [](const FunctionCall&) {}},
        {.name = "DeckPage", .runCall = [](const FunctionCall&) {}},
    });
    // Arguments of /kvn/function fill Input and Value in order, but a name=value text goes to the
    // parameter it names: "value=5" then "2" gives Input 2, Value 5. Elsewhere the tag decides the
    // scale: volume 0.5 as a float is 50.00, while the integer 150 is cut to 100.00; the T-bar's
    // 0.5 becomes 0.5 times 255, the integer 128 stays 128.
    const struct {
        std::string address;
        std::vector<OscArg> args;
        // For mute, the number 1 gives AudioOff, while the word "on" refers to the sound and gives
        // AudioOn. Numbers that select something are rounded: preview 2.6 is input 3, and deck
        // press 1.6 with 3 is "2,3".
        FunctionCall call;
    } cases[] = {
        {"/kvn/function/SetVolume", {S("Mic"), I(80)}, callOf({{"Function", "SetVolume"}, {"Input", "Mic"}, {"Value", "80"}})},
        {"/kvn/function/SetVolume", {S("value=5"), S("2")}, callOf({{"Function", "SetVolume"}, {"Input", "2"}, {"Value", "5"}})},
        {"/kvn/function/SetVolume", {OscArg{'N'}, I(3), S("Input=Cam")},
         callOf({{"Function", "SetVolume"}, {"Input", "Cam"}, {"Value", "3"}})},
        {"/KVN/INPUT/2/VOLUME", {F(0.5)}, callOf({{"Function", "SetVolume"}, {"Input", "key-Mic"}, {"Value", "50.00"}})},
        {"/kvn/input/2/volume", {I(150)}, callOf({{"Function", "SetVolume"}, {"Input", "key-Mic"}, {"Value", "100.00"}})},
        {"/kvn/input/Clip/mute", {I(1)}, callOf({{"Function", "AudioOff"}, {"Input", "key-Clip"}})},
        {"/kvn/input/Clip/mute", {S("on")}, callOf({{"Function", "AudioOn"}, {"Input", "key-Clip"}})},
        {"/kvn/input/1/balance", {F(-3)}, callOf({{"Function", "SetBalance"}, {"Input", "key-Cam"}, {"Value", "-1.000"}})},
        {"/kvn/tbar", {F(0.5)}, callOf({{"Function", "SetFader"}, {"Value", "127.5000"}})},
        {"/kvn/tbar", {I(128)}, callOf({{"Function", "SetFader"}, {"Value", "128.0000"}})},
        {"/kvn/bus/c/mute", {F(0.7)}, callOf({{"Function", "BusCAudioOff"}})},
        {"/kvn/master/volume", {S("+10")}, callOf({{"Function", "SetMasterVolume"}, {"Value", "+10"}})},
        {"/kvn/preview", {F(2.6)}, callOf({{"Function", "PreviewInput"}, {"Input", "3"}})},
        {"/kvn/deck/press", {F(1.6), I(3)}, callOf({{"Function", "DeckPress"}, {"Value", "2,3"}})},
        {"/kvn/deck/press", {S("Intro")}, callOf({{"Function", "DeckPress"}, {"Value", "Intro"}})},
    };
    for (const auto& c : cases) {
        const auto calls = run(c.address, c.args);
        // Stops at an address that built no call or several, since calls[0] is read next; the last
        // error tells why nothing ran.
        ASSERT_EQ(calls.size(), 1u) << c.address << " " << lastError().toStdString();
        EXPECT_EQ(calls[0].params, c.call.params) << c.address;
    }
}

// A pattern expands only to the addresses that change nothing; one that
// matches anything else is refused whole, however much else it matches, so
// a single datagram never toggles outputs or runs the catalogue.
TEST_F(OscDispatch, PatternsReachOnlyTheReadOnlyAddresses)
{
    const std::string refused(osc::kPatternRefusal);
    // The brace pattern is refused although ping alone may be matched, because ftb is in it too.
    // "?tb" shows that reaching a single changing address is enough for a refusal.
    for (const char* pattern : {"/kvn/*", "/kvn/[a-z]*", "/kvn/input/*/mute", "/kvn/function/*", "/kvn/*/*",
                                "/kvn/function/Start*", "/kvn/{ping,ftb}", "/kvn/?tb"}) {
        EXPECT_TRUE(run(pattern, {I(1)}).empty()) << pattern;
        EXPECT_EQ(lastError().toStdString(), refused) << pattern;
    }
    for (const InputState& input : Store::instance().state.inputs)
        EXPECT_FALSE(input.audio.muted) << input.title;
    EXPECT_FALSE(Store::instance().state.fadeToBlack);

    // The counter belongs to the shared server and includes earlier errors, so the test compares
    // with its value just before.
    const qint64 errors = OscServer::instance().errors();
    EXPECT_TRUE(run("/kvn/zzz*").empty());
    EXPECT_EQ(lastError(), "Pattern matches no address");
    EXPECT_EQ(OscServer::instance().errors(), errors + 1);
    // Each group has two empty choices and a star, so trying the combinations one by one would
    // double the work with each of some 15,000 groups. The text below shows that the length is
    // refused instead.
    std::string crafted = "/kvn/function/";
    while (crafted.size() < 60000)
        crafted += "{,}*";
    EXPECT_TRUE(run(crafted).empty());
    EXPECT_EQ(lastError(), "Pattern too long");
}

TEST_F(OscDispatch, FailuresAreLoggedWithTheirTexts)
{
    // Some neighbours differ by little: "/kvn" lacks the slash that opens the address space, while
    // "/kvn/" is inside it with nothing named. ScriptStartDynamic is refused by the security
    // setting, not as an unknown function.
    const struct {
        std::string address;
        std::vector<OscArg> args;
        const char* error;
    } cases[] = {
        {"/other/cut", {}, "Unknown address (the Kavren address space starts with /kvn)"},
        {"/kvn", {}, "Unknown address (the Kavren address space starts with /kvn)"},
        {"/kvn/", {}, "Unknown address"},
        {"/kvn/function/", {}, "Missing function name: /kvn/function/<Name>"},
        {"/kvn/transition/5", {}, "Transition must be 1-4"},
        {"/kvn/preview", {OscArg{'N'}}, "Missing input argument"},
        {"/kvn/input/99/mute", {I(1)}, "Input not found: 99"},
        {"/kvn/input/Cam/overlay", {}, "Unknown input property: overlay"},
        {"/kvn/bus/AB/volume", {F(1)}, "Bus must be A-G"},
        {"/kvn/overlay/9", {}, "Overlay channel must be 1-8"},
        {"/kvn/deck", {}, "Unknown deck address"},
        {"/kvn/function/NoSuchFunction", {}, "Function not found: NoSuchFunction"},
        {"/kvn/function/ScriptStartDynamic", {S("API.Function('Cut')")},
         "Function not available with enhanced security enabled"},
        {"/kvn/function/__TitleRender", {}, "Function not found: __TitleRender"},  // the harness's own
        // Answers to the sender come from their own addresses alone.
        {"/kvn/ping/" + std::string(1020, 'a'), {}, "Unknown address"},
        {"/kvn/state/x", {}, "Unknown address"},
        {"/kvn/subscribe/9000", {}, "Unknown address"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(run(c.address, c.args).empty()) << c.address;
        EXPECT_EQ(lastError().toStdString(), c.error) << c.address;
    }
}

// A real peer on loopback: what it hears back within a few seconds.
struct Peer {
    QUdpSocket socket;
    // The server remembers each endpoint's last dump for a while, and the
    // system may hand a later peer the port of an earlier one: each peer of
    // the run gets a port of its own.
    Peer()
    {
        static std::set<quint16> used;
        // Port 0 lets the system choose. If that port is already in the set, insert reports false
        // and the loop closes the socket and binds again.
        do {
            socket.close();
            socket.bind(QHostAddress::LocalHost, 0);
        } while (!used.insert(socket.localPort()).second);
    }
    quint16 port() const { return socket.localPort(); }
    // Returns once count messages have come or about five seconds have passed. The result is
    // shorter after a timeout and can be longer when more datagrams were pending, so callers check
    // its size.
    std::vector<OscTimedMessage> wait(std::size_t count)
    {
        std::vector<OscTimedMessage> out;
        QElapsedTimer clock;
        clock.start();
        while (out.size() < count && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            while (socket.hasPendingDatagrams()) {
                const QByteArray d = socket.receiveDatagram().data();
                osc::parsePacket(d.constData(), std::size_t(d.size()), out);
            }
        }
        return out;
    }
};

TEST_F(OscDispatch, RepliesReachTheSender)
{
    Peer peer;
    OscServer& server = OscServer::instance();
    server.handleMessage({"/kvn/ping", {}}, QHostAddress::LocalHost, peer.port());
    server.handleMessage({"/kvn/input/99/mute", {I(1)}}, QHostAddress::LocalHost, peer.port());
    server.handleMessage({"/kvn/p?ng", {}}, QHostAddress::LocalHost, peer.port());
    server.handleMessage({"/kvn/*", {}}, QHostAddress::LocalHost, peer.port());
    // The four messages are handled before the first reply is read; the checks below rely on
    // replies arriving in the order they were sent.
    const auto replies = peer.wait(4);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0].address, "/kvn/pong");
    EXPECT_EQ(osc::argsText(replies[0].args), "\"Kavren\"");
    EXPECT_EQ(replies[1].address, "/kvn/error");
    EXPECT_EQ(osc::argsText(replies[1].args), "\"/kvn/input/99/mute\"  \"Input not found: 99\"");
    EXPECT_EQ(replies[2].address, "/kvn/pong") << "a pattern that reaches only /kvn/ping";
    EXPECT_EQ(replies[3].address, "/kvn/error");
    EXPECT_EQ(osc::argsText(replies[3].args), "\"/kvn/*\"  \"" + std::string(osc::kPatternRefusal) + "\"");

    // A subscriber gets the whole state at once; a second dump at once is refused.
    server.handleMessage({"/kvn/subscribe", {}}, QHostAddress::LocalHost, peer.port());
    // Four messages for each of the three inputs and 20 others, 32 in all; a change to the
    // fixture's inputs changes this sum.
    const auto dump = peer.wait(3 + 4 * 3 + 2 + 8 + 7);
    EXPECT_EQ(dump.size(), 3u + 4 * 3 + 2 + 8 + 7);
    EXPECT_EQ(dump.front().address, "/kvn/active");
    EXPECT_EQ(server.subscribers().size(), 1u);
    // The server outlives the test, so a subscription left behind would count in later tests.
    server.handleMessage({"/kvn/unsubscribe", {}}, QHostAddress::LocalHost, peer.port());
    EXPECT_TRUE(server.subscribers().empty());
}

// After a subscriber's dump only changes go out, to it and to every other
// destination; one that was already a destination still hears what changed
// before the newcomer's dump. A pong marks the end of what came.
TEST_F(OscDispatch, AfterTheDumpOnlyChangesGoOut)
{
    OscServer& server = OscServer::instance();
    // Asks for a pong and collects the addresses that come before it. What the server sent earlier
    // is ahead of the pong, so an empty list is certain without waiting out a timeout.
    const auto heard = [&server](Peer& peer) {
        server.handleMessage({"/kvn/ping", {}}, QHostAddress::LocalHost, peer.port());
        std::vector<std::string> addresses;
        for (;;) {
            const auto got = peer.wait(1);
            // Without this the loop would wait for ever for a lost pong. The text matches none of
            // the expected lists, so the check fails and names the cause.
            if (got.empty())
                return std::vector<std::string>{"(no pong)"};
            for (const OscTimedMessage& m : got) {
                if (m.address == "/kvn/pong")
                    return addresses;
                addresses.push_back(m.address);
            }
        }
    };
    const std::size_t dumpSize = 3 + 4 * 3 + 2 + 8 + 7;
    Peer first;
    Peer second;
    server.handleMessage({"/kvn/subscribe", {}}, QHostAddress::LocalHost, first.port());
    // Reading the dump takes it off the socket, so that heard reports only what comes after it.
    EXPECT_EQ(first.wait(dumpSize).size(), dumpSize);
    server.flushState();
    server.flushState();
    EXPECT_EQ(heard(first), std::vector<std::string>{}) << "nothing changed after the dump";

    // The change is not flushed before the second peer subscribes. Its dump therefore already
    // holds volume 40 and the flush must not repeat it, while the first peer must still be told.
    Store::instance().patch([](ProductionState& s) { s.inputs[0].audio.volume = 40; }, false);
    server.handleMessage({"/kvn/subscribe", {}}, QHostAddress::LocalHost, second.port());
    EXPECT_EQ(second.wait(dumpSize).size(), dumpSize);
    server.flushState();
    EXPECT_EQ(heard(first), std::vector<std::string>{"/kvn/input/1/volume"});
    EXPECT_EQ(heard(second), std::vector<std::string>{});

    Store::instance().patch([](ProductionState& s) { s.inputs[1].audio.muted = true; }, false);
    // Two flushes follow one change; the lists below hold the mute once, so it was not sent again.
    server.flushState();
    server.flushState();
    EXPECT_EQ(heard(first), std::vector<std::string>{"/kvn/input/2/mute"});
    EXPECT_EQ(heard(second), std::vector<std::string>{"/kvn/input/2/mute"});
    for (Peer* peer : {&first, &second})
        server.handleMessage({"/kvn/unsubscribe", {}}, QHostAddress::LocalHost, peer->port());
}

TEST_F(OscDispatch, OscSendRefusesMalformedValues)
{
    // " \t" counts as empty, "host" has no port, ":9" has no host, and 0 and 70000 lie outside the
    // ports 1 to 65535. A value that begins with the address goes to the configured targets, of
    // which this run has none.
    const struct {
        const char* value;
        const char* error;
    } cases[] = {
        {" \t", "OSCSend: Value must be \"host:port /address arguments\""},
        {"host /a", "OSCSend: expected host:port before the address"},
        {":9 /a", "OSCSend: expected host:port before the address"},
        {"h:70000 /a", "OSCSend: invalid port 70000"},
        {"h:0 /a", "OSCSend: invalid port 0"},
        {"h:9  ", "OSCSend: missing OSC address"},
        {"h:9 a", "OSCSend: the OSC address must start with /"},
        {"h:9 /a \"open", "OSCSend: unterminated quote"},
        {"/kvn/state", "OSCSend: no host:port given and no feedback targets configured"},
    };
    for (const auto& c : cases) {
        try {
            OscServer::instance().oscSend(QString::fromUtf8(c.value));
            ADD_FAILURE() << c.value;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    Peer peer;
    // Unquoted words get their type from how they read: 5 becomes an integer, 0.5 a float and hi a
    // string, hence the tags ",ifs".
    OscServer::instance().oscSend(QStringLiteral("127.0.0.1:%1 /cue/1/go 5 0.5 hi").arg(peer.port()));
    const auto got = peer.wait(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(osc::typeTags(got[0].args), ",ifs");
}

}  // namespace
}  // namespace kvn::test
