// The Call Manager's pure rules (tile texts and colours, the Call ID's
// groups, the status line, chat lines, the scroll-follow rule) and the
// Video Call inputs' card menu entries on an engine that is not started.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "engine/tally.h"
#include "meetings/call/call.h"
#include "meetings/call/manager/call_menus.h"
#include "meetings/call/manager/call_status.h"
#include "meetings/call/manager/call_tiles.h"
#include "meetings/call/manager/guest_hangup.h"
#include "meetings/call/manager/chat_view.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kvn::call {
namespace {

// Tests the Call Manager's texts, colours and menus without starting the engine. The first tests
// hand plain values to pure functions and compare the finished text. The menu tests work on the
// one Store shared by the whole process: they add inputs through an engine, build the submenus,
// trigger entries and read the choice back from the store. The hang-up tests build on the same
// fixture and answer a modal question from a timer that has to be set before the question opens.
InputState videoCall(const std::string& tab, const std::string& connectId, const std::string& password)
{
    InputState input;
    input.key = "k1";
    input.type = "VideoCall";
    input.number = 3;
    // The markup in the title shows whether the tile escapes text that users typed.
    input.title = "Studio <b>x</b>";
    input.width = 1280;
    input.height = 720;
    input.source.call = CallSource{};
    input.source.call->tab = tab;
    input.source.call->connectId = connectId;
    input.source.call->password = password;
    return input;
}

TEST(CallTiles, TextsForTheThreeLabelModes)
{
    // Chosen to show the rounding and the scale: 29.6 fps is written as 30, and a peak of 1.0 is 0
    // dBFS.
    CallStats stats;
    stats.connected = true;
    stats.name = QStringLiteral("Ada <i>");
    stats.audioPeak = 1.0f;
    TileRate rate;
    rate.fps = 29.6;
    rate.audioRate = 50;
    // Null stats stand for a call without a guest, and the rate is then null too. For an outgoing
    // call the second line says Call ID or Address depending on the form of connectId.
    struct Case {
        InputState input;
        const CallStats* stats;
        TileLabel label;
        QString text;
    } cases[] = {
        {videoCall("Host a Call", "", "pw"), nullptr, TileLabel::Target,
         "<b>Waiting for guest</b><br>Password pw<br><span style='font-size:11px'></span>"},
        {videoCall("Host a Call", "", ""), nullptr, TileLabel::Target,
         "<b>Waiting for guest</b><br>Password <br><span style='font-size:11px'></span>"},
        {videoCall("Connect to Call", "123456789", ""), nullptr, TileLabel::Target,
         "<b>Calling Kavren 123456789</b><br>Call ID 123456789<br><span style='font-size:11px'></span>"},
        {videoCall("Connect to Call", "10.0.0.2:8089", ""), nullptr, TileLabel::Target,
         "<b>Calling Kavren 10.0.0.2:8089</b><br>Address 10.0.0.2:8089<br><span style='font-size:11px'></span>"},
        {videoCall("Host a Call", "", "pw"), nullptr, TileLabel::Input,
         "<b>Waiting for guest</b><br>Input 3 Studio &lt;b&gt;x&lt;/b&gt;<br><span style='font-size:11px'></span>"},
        {videoCall("Host a Call", "", "pw"), &stats, TileLabel::None,
         "<b>Ada &lt;i&gt;</b><br><span style='font-size:11px'>1280x720  30 fps<br>audio 50 pkt/s  0 dBFS</span>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileText(c.input, c.stats, c.stats ? &rate : nullptr, c.label), c.text) << c.text.toStdString();

    // Silence has no finite level in decibels, so the text stops at -99.
    stats.audioPeak = 0.0f;
    EXPECT_TRUE(tileText(cases[0].input, &stats, &rate, TileLabel::None).contains("-99 dBFS"));
    // The label mode is shared by all tiles; going round the full three also leaves it as it was
    // for other tests.
    const TileLabel first = tileLabel();
    nextTileLabel();
    nextTileLabel();
    nextTileLabel();
    EXPECT_EQ(tileLabel(), first) << "three clicks go round";
}

TEST(CallTiles, TheColourRule)
{
    // Frames, packets and damaged units are running totals, so each colour comes from the
    // difference to the row before. At 5100 six frames in 0.1 s would read 60 fps; the divisor of
    // at least 0.2 s makes it 30. The last row is amber despite 30 fps, because 8 audio packets a
    // second are too few.
    struct Step {
        std::int64_t atMs;
        std::uint64_t frames, packets, damaged;
        const char* colour;
        double fps;
    } steps[] = {
        {1000, 100, 200, 0, kTileAmber, 0},     // the first sample only takes a sample
        {2000, 130, 250, 0, kTileGreen, 30},    // 30 fps, 50 packets a second
        {3000, 135, 300, 0, kTileAmber, 5},     // 5 fps is not above 5
        {4000, 165, 350, 1, kTileAmber, 30},    // a new damaged unit
        {5000, 195, 400, 1, kTileGreen, 30},    // none since
        {5100, 201, 412, 1, kTileGreen, 30},    // 0.1 s later: divided by 0.2 s
        {6100, 231, 420, 1, kTileAmber, 30},    // 8 audio packets a second
    };
    // Outside the loop because it carries the previous sample; the steps only make sense in this
    // order.
    TileRate rate;
    for (const Step& s : steps) {
        CallStats stats;
        stats.connected = true;
        stats.framesDecoded = s.frames;
        stats.audioPackets = s.packets;
        stats.damagedFrames = s.damaged;
        EXPECT_STREQ(sampleTile(rate, stats, s.atMs), s.colour) << s.atMs;
        EXPECT_NEAR(rate.fps, s.fps, 0.01) << s.atMs;
    }
}

TEST(CallStatus, CallIdGroupsAndTheStatusLine)
{
    // Only a nine-digit ID is split into groups; other lengths pass through unchanged.
    EXPECT_EQ(groupedCallId("123456789"), "123 456 789");
    EXPECT_EQ(groupedCallId("12345678"), "12345678");
    EXPECT_EQ(groupedCallId(""), "");

    // Without a Call ID the line speaks of direct calls only and leaves out the relay's state.
    const QString direct = statusText("", "off", "10.0.0.1:8089", 8089, "");
    EXPECT_TRUE(direct.startsWith("Direct calls: <b>10.0.0.1:8089</b>"));
    EXPECT_TRUE(direct.contains("forward TCP and UDP port 8089"));
    EXPECT_FALSE(direct.contains("off"));

    const QString online = statusText("123456789", "online", "h:1", 1, "https://relay/x");
    EXPECT_TRUE(online.startsWith("Your Call ID: <b>123 456 789</b> &nbsp; <span style='color:#39C46A'>online</span>"));
    EXPECT_TRUE(online.contains("the guest opens https://relay/x and"));
    // States other than "online" get the amber colour, here while still registering.
    const QString amber = statusText("<script>", "registering…", "h:1", 1, "r");
    EXPECT_TRUE(amber.contains("<span style='color:#E0A030'>registering…</span>"));
    EXPECT_TRUE(amber.contains("<b>&lt;script&gt;</b>")) << "the relay's Call ID is escaped";
}

TEST(CallChat, LineFormatsAndTheScrollFollowRule)
{
    // Made from local time and shown in local time, so 09:07 holds in any time zone.
    const std::int64_t at = QDateTime(QDate(2026, 5, 1), QTime(9, 7)).toMSecsSinceEpoch();
    const ChatLine producer = chatLine({at, "Producer", "hello", 0});
    EXPECT_EQ(producer.text, "09:07  Producer: hello");
    EXPECT_EQ(producer.colour, QColor("#7FB8FF"));
    EXPECT_FALSE(producer.italic);
    const ChatLine guest = chatLine({at, "producer", "hi", 0});
    EXPECT_EQ(guest.text, "09:07  producer: hi");
    EXPECT_FALSE(guest.colour.isValid()) << "only the exact name is the producer's";
    // The last field marks an event: no sender, a dash before the text, grey and italic.
    const ChatLine event = chatLine({at, "", "Ada connected", 1});
    EXPECT_EQ(event.text, "09:07  — Ada connected");
    EXPECT_EQ(event.colour, QColor("#8A939C"));
    EXPECT_TRUE(event.italic);

    EXPECT_TRUE(atBottom(0, 0));
    // The view counts as at the bottom up to 4 short of the maximum, so a small offset does not
    // stop it following new lines.
    EXPECT_TRUE(atBottom(96, 100));
    EXPECT_FALSE(atBottom(95, 100));
}

class CallMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store outlives each test, so inputs left by others are removed here and this test's
        // own in TearDown.
        Store::instance().patch([](ProductionState& show) { show.inputs.clear(); }, true);
        engine = std::make_unique<Engine>(Store::instance(), std::make_unique<test::SimulatedFrameClock>());
        items = callMenuItems(*engine);
    }
    void TearDown() override
    {
        // The items were built from the engine, so they go before it does.
        items.clear();
        engine.reset();
        Store::instance().patch([](ProductionState& show) { show.inputs.clear(); }, true);
    }
    std::string add(const std::string& type)
    {
        return engine->inputList().addInput(type, InputSource{}, type, {}).key;
    }
    const InputMenuItem& item(const QString& title)
    {
        for (const InputMenuItem& i : items)
            if (i.title == title)
                return i;
        // Throws instead of returning, as a reference cannot say "not found"; the test then fails
        // with the missing title.
        throw std::runtime_error("no item " + title.toStdString());
    }
    // The checked entries of a submenu as it is built now ("/" between levels).
    std::vector<std::string> checked(const QString& title, const std::string& key, QMenu& menu)
    {
        // clear() deletes the actions the menu owns, so a pointer got from entry() is no longer
        // valid after the next checked().
        menu.clear();
        item(title).buildMenu(&menu, key);
        std::vector<std::string> out;
        for (QAction* a : menu.actions()) {
            if (a->menu())
                for (QAction* inner : a->menu()->actions())
                    if (inner->isChecked())
                        out.push_back(a->text().toStdString() + "/" + inner->text().toStdString());
            if (a->isChecked())
                out.push_back(a->text().toStdString());
        }
        return out;
    }
    QAction* entry(QMenu& menu, const QString& text)
    {
        // Looks through the menu as last built, one level of submenus deep; checked() must have
        // filled it with the right submenu first. Null if no entry has the text.
        for (QAction* a : menu.actions()) {
            if (a->text() == text)
                return a;
            if (a->menu())
                for (QAction* inner : a->menu()->actions())
                    if (inner->text() == text)
                        return inner;
        }
        return nullptr;
    }
    // Needs an input that exists and already has a call record; one fresh from add() has none
    // until a choice or setConnected() makes it.
    const CallSource& call(const std::string& key) { return *Store::instance().inputByKey(key)->source.call; }
    // The input's call record connected or not, as the call service writes it.
    void setConnected(const std::string& key, bool connected)
    {
        Store::instance().patch([&](ProductionState& show) {
            for (InputState& input : show.inputs)
                if (input.key == key) {
                    // Replaces the whole record, so choices made earlier and the guest's name are
                    // lost; set those afterwards.
                    input.source.call = CallSource{};
                    input.source.call->connected = connected;
                }
        }, false);
    }

    std::unique_ptr<Engine> engine;
    std::vector<InputMenuItem> items;
};

TEST_F(CallMenus, EntriesChecksAndChoices)
{
    const std::string key = add("VideoCall");
    // An input of another type, to show that the entries keep off it.
    const std::string colour = add("Colour");
    std::vector<std::string> titles;
    for (const InputMenuItem& i : items)
        titles.push_back(i.title.toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Open Call Manager", "Disconnect", "Reconnect", "Video Source",
                                                "Audio Source", "Return Video Bandwidth (To Guest)",
                                                "Advanced Settings"}));
    const InputState& videoCall = *Store::instance().inputByKey(key);
    const InputState& other = *Store::instance().inputByKey(colour);
    // Every entry on every Video Call input whatever its call's state (none
    // moves when a guest comes or goes); Disconnect only enabled with a guest.
    for (const InputMenuItem& i : items) {
        EXPECT_FALSE(i.appliesTo(other)) << i.title.toStdString();
        EXPECT_TRUE(i.appliesTo(videoCall)) << i.title.toStdString();
        EXPECT_EQ(enabledFor(i, videoCall), i.title != "Disconnect") << i.title.toStdString();
    }
    setConnected(key, true);
    // Looked up again after the patch, not through the reference taken before it.
    EXPECT_TRUE(enabledFor(item("Disconnect"), *Store::instance().inputByKey(key)));

    // The defaults are checked, also for an input without call settings.
    QMenu menu;
    EXPECT_EQ(checked("Video Source", key, menu), std::vector<std::string>{"Output 1"});
    EXPECT_EQ(checked("Audio Source", key, menu), std::vector<std::string>{"Master"});
    EXPECT_EQ(checked("Return Video Bandwidth (To Guest)", key, menu), std::vector<std::string>{"1200 Kbps"});
    EXPECT_EQ(checked("Advanced Settings", key, menu),
              std::vector<std::string>{"Remote Guest Video Bandwidth/1500 Kbps"});
    // Still the Advanced Settings menu, the last one built above. The entry is shown but cannot be
    // chosen; its tooltip has to be there to say something about it.
    const QAction* directOnly = entry(menu, "Allow only direct peer to peer connections");
    ASSERT_NE(directOnly, nullptr);
    EXPECT_FALSE(directOnly->isEnabled());
    EXPECT_FALSE(directOnly->isChecked());
    EXPECT_FALSE(directOnly->toolTip().isEmpty());

    // Choices run the engine's functions or patch the call settings.
    checked("Audio Source", key, menu);
    entry(menu, "Bus C")->trigger();
    EXPECT_EQ(call(key).audioSource, "Bus C");
    EXPECT_EQ(checked("Audio Source", key, menu), std::vector<std::string>{"Bus C"});
    checked("Video Source", key, menu);
    entry(menu, "None")->trigger();
    EXPECT_EQ(call(key).videoSource, "None");
    checked("Advanced Settings", key, menu);
    // Sits inside the bandwidth submenu, where entry() also looks; it is stored as 0.
    entry(menu, "Auto")->trigger();
    EXPECT_EQ(call(key).guestKbps, 0);
    EXPECT_EQ(checked("Advanced Settings", key, menu), std::vector<std::string>{"Remote Guest Video Bandwidth/Auto"});
    checked("Return Video Bandwidth (To Guest)", key, menu);
    entry(menu, "3000 Kbps")->trigger();
    EXPECT_EQ(call(key).returnKbps, 3000);

    // A rate not in the list checks nothing.
    Store::instance().patch([&](ProductionState& show) {
        // 1234 is set in the store directly, since no menu entry offers it.
        for (InputState& input : show.inputs)
            if (input.key == key)
                input.source.call->returnKbps = 1234;
    }, true);
    EXPECT_TRUE(checked("Return Video Bandwidth (To Guest)", key, menu).empty());
}

// Each link row has the card menu's Disconnect, shown only while the
// input's call is connected.
TEST_F(CallMenus, LinkRowsOfferDisconnectForConnectedCalls)
{
    const std::string up = add("VideoCall");
    const std::string waiting = add("VideoCall");
    // Never shown, so isVisible() would be false for all its children; isVisibleTo(&area) tells
    // whether a button would show if the area did.
    QWidget area;
    auto* layout = new QVBoxLayout(&area);
    QLabel status;
    // Keyed by input. The first refresh makes the rows and later ones update them, which is why
    // the same map is passed again.
    LinkRows rows;
    std::vector<std::string> asked;
    const auto disconnect = [&asked](const std::string& key) { asked.push_back(key); };
    setConnected(up, true);
    refreshStatusAndLinks(&status, rows, layout, disconnect);
    // The waiting call has a row as well; only its button is hidden.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[up].disconnect->text(), "Disconnect");
    EXPECT_TRUE(rows[up].disconnect->isVisibleTo(&area));
    EXPECT_FALSE(rows[waiting].disconnect->isVisibleTo(&area));
    rows[up].disconnect->click();
    EXPECT_EQ(asked, std::vector<std::string>{up}) << "the row hands its input to the window's Disconnect";
    setConnected(up, false);
    refreshStatusAndLinks(&status, rows, layout, disconnect);
    EXPECT_FALSE(rows[up].disconnect->isVisibleTo(&area));
}

// Disconnect of a guest: off air at once; on air only after Yes to a
// question that names the guest, which the guest's leaving takes back.
class GuestHangup : public CallMenus {
protected:
    // Answers the question when it is up: "Yes", "No", or a store change.
    void whenAsked(std::function<void(QMessageBox&)> answer)
    {
        // A zero timer fires once an event loop runs, here the one of the modal question that
        // disconnect() opens. So whenAsked() comes before disconnect(), which does not return
        // until the question is closed.
        QTimer::singleShot(0, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No question is up yet: set the timer again and look on the next round.
            if (!box) {
                whenAsked(answer);
                return;
            }
            questions.push_back(box->text().toStdString());
            answer(*box);
        });
    }
    void onAir(const std::string& key)
    {
        Store::instance().patch([&](ProductionState& show) { show.active = key; }, false);
        // Computed by hand, so that the tally takes in the new active input before disconnect() is
        // called.
        engine->tally().computeTally();
    }
    void guest(const std::string& key, const std::string& name)
    {
        // Has to come first: it replaces the call record and would wipe a name set before it. An
        // empty name means that the guest has left.
        setConnected(key, !name.empty());
        Store::instance().patch([&](ProductionState& show) {
            for (InputState& input : show.inputs)
                if (input.key == key)
                    input.source.call->guestName = name;
        }, false);
    }
    void disconnect(const std::string& key)
    {
        // The hang-up is only noted down, so the guest stays connected in the store and the same
        // test can disconnect again.
        disconnectGuest(*engine, key, [this](const std::string& k) { hungUp.push_back(k); });
    }
    std::vector<std::string> questions;
    std::vector<std::string> hungUp;
};

TEST_F(GuestHangup, OnAirAsksFirstNamingTheGuest)
{
    const std::string key = add("VideoCall");
    guest(key, "Ada <b>");
    disconnect(key);
    EXPECT_EQ(hungUp, std::vector<std::string>{key}) << "off air: at once";
    EXPECT_TRUE(questions.empty());

    hungUp.clear();
    onAir(key);
    whenAsked([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    disconnect(key);
    // The name appears as typed, not escaped, in the text of the question.
    EXPECT_EQ(questions, std::vector<std::string>{"Ada <b> is on air. Disconnect Ada <b>?"});
    EXPECT_TRUE(hungUp.empty()) << "No keeps the guest";

    // Asked again while the question is open: one question, one hang-up.
    whenAsked([&](QMessageBox& box) {
        // Runs inside the open question. It must return without asking again or hanging up, or the
        // counts below would be 3 questions or two keys.
        disconnect(key);
        box.button(QMessageBox::Yes)->click();
    });
    disconnect(key);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(hungUp, std::vector<std::string>{key});

    setConnected(key, false);
    hungUp.clear();
    // The input is still on air, yet without a guest there is neither a question nor a hang-up.
    disconnect(key);
    EXPECT_TRUE(hungUp.empty()) << "nobody to hang up";
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(GuestHangup, TheQuestionClosesWhenItsGuestLeaves)
{
    const std::string key = add("VideoCall");
    onAir(key);
    // The guest leaves; another one joining meanwhile is not the one asked about.
    for (const std::string& next : {std::string(), std::string("Ben")}) {
        guest(key, "Ada");
        questions.clear();
        // Clicks no button: if the question did not close by itself, disconnect() would never
        // return.
        whenAsked([&](QMessageBox&) { guest(key, next); });
        disconnect(key);
        EXPECT_EQ(questions.size(), 1u) << next;
        EXPECT_TRUE(hungUp.empty()) << next;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the question closed by itself";
    }
    // The input removed while the question is open.
    guest(key, "Ada");
    // The input itself goes, so its key finds nothing any more; that too has to end the question
    // without a hang-up.
    whenAsked([&](QMessageBox&) { engine->inputList().removeInput(key); });
    disconnect(key);
    EXPECT_TRUE(hungUp.empty());
}

}  // namespace
}  // namespace kvn::call
