// The Telemost table on the meeting service, over a fake session and a
// stepped retry timer: the waiting room, the connection rating, the media
// path's reset by a working roster, the sizes asked and the one mix.
#include "meetings/common/meeting_module.h"
#include "meetings/telemost/telemost_module.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::telemost {
namespace {

using meeting::MeetingParticipant;
using meeting::Way;
using meeting::WantedViews;

// Answers requestWay before it returns, so a request and what the service does with it are
// finished when joinMeeting or fire comes back, with no event loop. A test sets next, people and
// rating as the meeting's side and reads requests, joins and wanted as the service's side.
struct FakeGoloom : meeting::MeetingSession {
    Way next;
    int requests = 0;
    int joins = 0;
    WantedViews wanted;
    std::vector<MeetingParticipant> people;
    QString rating;

    void requestWay(QNetworkAccessManager&, const meeting::MeetingSetup&, QObject*,
                    std::function<void(const Way&)> done) override
    {
        ++requests;
        done(next);
    }
    void join(const Way&, const std::string&, bool, bool) override { ++joins; }
    void leave() override {}
    void setName(const std::string&) override {}
    void setVideoRate(int, int) override {}
    void setSending(bool, bool) override {}
    // Keeps the latest request alone, so a test sees the sizes in force and not their history.
    void setWantedViews(const WantedViews& w) override { wanted = w; }
    void pushReturnVideo(Nv12Picture&) override {}
    void pushReturnAudio(const float*, size_t) override {}
    Json mediaStats() const override { return Json::object(); }
    void setDirect(bool) override {}
    bool direct() const override { return true; }
    bool hasBindAddress() const override { return false; }
    std::vector<MeetingParticipant> roster() const override { return people; }
    QString networkRating() const override { return rating; }
};

// A timer that does not run by itself: start notes the wait and marks it active, and the test
// makes it expire through fire. The noted wait lives in the fixture, so it stays readable after
// stop.
struct StepShot : meeting::OneShot {
    int* lastMs;
    bool active = false;
    explicit StepShot(int* last) : lastMs(last) {}
    void start(int ms) override { *lastMs = ms; active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
};

MeetingParticipant person(const char* id, const char* name, bool video = false, bool share = false, const char* rating = "")
{
    MeetingParticipant p;
    p.id = id;
    p.name = name;
    p.video = video;
    p.share = share;
    p.network = rating;
    return p;
}

// With no arguments this is an admission: no error and no waiting, so the service goes on to join.
Way answer(const QString& error = QString(), bool waiting = false)
{
    Way way;
    way.error = error;
    way.waiting = waiting;
    return way;
}

const QString kWaiting = QStringLiteral("Waiting for the organiser to let Kavren in");
const std::string kLink = "https://telemost.yandex.ru/j/1234567";

// Runs the real module and service on a real store, with the session and the timer replaced. fake
// and timer are plain pointers to objects handed over as unique_ptr, so they must not be used
// after dropService.
class TelemostService : public ::testing::Test {
protected:
    void SetUp() override
    {
        meeting::ModuleTable table = telemostTable();
        // Replaced before the table is moved into the module. The tests set fake->next ahead of
        // the first join, so the session has to be made by then.
        table.makeSession = [this](meeting::MeetingSession::Callbacks, QObject*) {
            auto made = std::make_unique<FakeGoloom>();
            fake = made.get();
            return made;
        };
        module = std::make_unique<meeting::MeetingModule>(std::move(table), &store);
        service = module->ensureService([this] {
            auto shot = std::make_unique<StepShot>(&waitMs);
            timer = shot.get();
            return shot;
        });
    }
    void TearDown() override { module->dropService(); }

    // Keys follow the number of inputs: the first is "t1", the second "t2". Tests keep the
    // returned key to find the input later.
    std::string addInput(const Json& params = Json::object())
    {
        InputState input;
        input.key = "t" + std::to_string(store.state.inputs.size() + 1);
        input.type = "Telemost";
        input.title = "Telemost";
        input.source.params = JsonValue(params);
        store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
        return input.key;
    }
    // Saving the link is what starts the join, so this makes one request to the session. It takes
    // the first input in the store and needs at least one.
    void joinMeeting()
    {
        meeting::MeetingSetup setup = module->loadSetup(store.state.inputs.front().key);
        setup.link = kLink;
        module->saveSetup(setup, true);
    }
    // The roster is set before the service is told, because the service reads it from the session
    // while handling these calls.
    void connectWith(std::vector<MeetingParticipant> people)
    {
        fake->people = std::move(people);
        service->onState("connected", "");
        service->onChanged();
    }
    // Cleared before the handler runs, since the handler may start the timer again; clearing it
    // afterwards would hide the new wait from isActive.
    void fire() { timer->active = false; timer->onTimeout(); }

    // Declared ahead of module, which holds its address, so that it is destroyed after it.
    Store store;
    std::unique_ptr<meeting::MeetingModule> module;
    meeting::Service* service = nullptr;
    FakeGoloom* fake = nullptr;
    StepShot* timer = nullptr;
    int waitMs = 0;
};

TEST_F(TelemostService, WaitingRoomAsksEveryFourSecondsAndGrowsNothing)
{
    const std::string key = addInput();
    fake->next.waiting = true;
    // The waiting answer carries its text in error, yet the service has to show it as the status
    // text and leave status().error empty.
    fake->next.error = kWaiting;
    joinMeeting();
    EXPECT_EQ(service->status().state, "waiting");
    EXPECT_EQ(service->status().text, kWaiting);
    EXPECT_EQ(service->status().error, "") << "waiting is no error";
    EXPECT_EQ(service->status().meeting, "1234567");
    // The key changes with what the card shows: "1||" and the waiting text here, "0|Anna|" once
    // Anna's picture is there.
    EXPECT_EQ(service->inputLinks().at(key).cardKey, "1||" + kWaiting);
    EXPECT_EQ(waitMs, 4000);

    // Taken after the first wait was announced, so it measures the repeats alone.
    const std::uint64_t count = service->changeCount();
    for (int i = 0; i < 500; ++i)
        fire();
    // One request from joinMeeting and 500 from the timer.
    EXPECT_EQ(fake->requests, 501);
    EXPECT_EQ(waitMs, 4000) << "the same wait however long it takes";
    EXPECT_EQ(service->changeCount(), count) << "a repeated wait is no change";
    EXPECT_EQ(service->retries(), 0);
    EXPECT_EQ(service->inputLinks().size(), 1u);
    EXPECT_EQ(fake->joins, 0);

    module->join();  // the same link while waiting: nothing happens
    EXPECT_EQ(fake->requests, 501);
    EXPECT_TRUE(timer->isActive());

    fake->next = answer();  // admitted
    // The admission is noticed at the next expiry of the timer, not before; it leads to one join,
    // and the state turns to connected when the session reports it.
    fire();
    EXPECT_EQ(fake->joins, 1);
    connectWith({person("A", "Anna", true)});
    EXPECT_EQ(service->status().text, "Connected");
    EXPECT_EQ(service->inputLinks().at(key).cardKey, "0|Anna|");

    // A first refusal while waiting fails (it is no lost connection).
    service->leave();
    fake->next = answer(kWaiting, true);
    joinMeeting();
    fake->next = answer(QStringLiteral("Telemost answered 502"));
    fire();
    EXPECT_EQ(service->status().text, "Error: Telemost answered 502");
    // A refusal that is not a wait ends the asking, so no further request is planned.
    EXPECT_FALSE(timer->isActive());
}

// Two ratings are told apart: the session's own, in status().network, and the one of a
// participant, in the state document. The raw value is passed on as it is, but the text gains a
// remark for exactly "POOR".
TEST_F(TelemostService, RatingTextAndWhatClearsIt)
{
    addInput();
    joinMeeting();
    connectWith({person("A", "Anna", true, false, "GOOD")});
    const struct {
        const char* rating;
        const char* text;
    } cases[] = {
        {"POOR", "Connected · Telemost rates Kavren's connection as poor"},
        {"GOOD", "Connected"},
        {"", "Connected"},
        {"poor", "Connected"},
    };
    for (const auto& c : cases) {
        fake->rating = QString::fromUtf8(c.rating);
        service->onChanged();
        EXPECT_EQ(service->status().network.toStdString(), c.rating);
        EXPECT_EQ(service->status().text.toStdString(), c.text) << c.rating;
    }
    // Still Anna's own rating, although the session's rating went through four values above.
    EXPECT_EQ(module->stateDocument()["participants"][0]["network"], "GOOD");
    EXPECT_FALSE(module->stateDocument().contains("ktalk"));

    // The fake goes on reporting POOR from here to the end, so each empty rating below comes from
    // the service clearing it and not from the session.
    fake->rating = QStringLiteral("POOR");
    service->onChanged();
    service->onState("closed", "lost");
    EXPECT_EQ(service->status().network, "") << "cleared on a close";
    // Expires the retry timer started by the close, which asks again and joins.
    fire();
    connectWith({person("A", "Anna")});
    service->leave();
    EXPECT_EQ(service->status().network, "") << "cleared on a leave";
    joinMeeting();
    connectWith({person("A", "Anna")});
    ASSERT_EQ(service->status().network, "POOR");
    // Flipping the value guarantees a change, whatever the default is.
    module->updateSetup(store.state.inputs.front().key, [](meeting::MeetingSetup& s) { s.direct = !s.direct; });
    EXPECT_EQ(service->status().state, "joining") << "the VPN choice changed: joined again";
    EXPECT_EQ(service->status().network, "") << "cleared on that join";
    connectWith({person("A", "Anna")});
    store.patch([](ProductionState& show) { std::erase_if(show.inputs, [](const InputState& in) { return in.type == "Telemost"; }); },
                true);
    module->join();  // no Telemost input any more: fails
    EXPECT_EQ(service->status().text, "Error: Add a Telemost input first");
    EXPECT_EQ(service->status().network, "") << "cleared on a failure";
}

TEST_F(TelemostService, AWorkingRosterResetsTheMediaFailures)
{
    addInput();
    joinMeeting();
    // Two failures in a row with no connected state between them, so the count reaches 2. Anna is
    // on the roster each time, but the service is not connected.
    for (int i = 0; i < 2; ++i) {
        service->onState("closed", "The media connection to Telemost failed (receive)");
        fake->people = {person("A", "Anna")};
        service->onChanged();  // a roster while reconnecting counts for nothing
        fire();
    }
    EXPECT_EQ(service->mediaFailures(), 2);
    connectWith({});
    EXPECT_EQ(service->mediaFailures(), 2) << "connected, but nobody arrived over the media path yet";
    connectWith({person("A", "Anna")});
    EXPECT_EQ(service->mediaFailures(), 0);
}

// Inputs that show the same picture share one request at the largest size needed. Anna is wanted
// at 360P and 1080P, which gives 1920x1080; Boris's share is asked at 1920x1080 although its input
// says 180P; Vera is not in the meeting and adds no entry.
TEST_F(TelemostService, EveryInputTakesTheMixAndAsksWidthAndHeight)
{
    const std::string small = addInput(Json{{"participant", "Anna"}, {"resolution", "360P"}});
    const std::string large = addInput(Json{{"participant", "Anna"}, {"resolution", "1080P"}, {"audio", "Isolated"}});
    const std::string share = addInput(Json{{"participant", "Boris"}, {"data", "Share"}, {"resolution", "180P"}});
    const std::string nobody = addInput(Json{{"participant", "Vera"}});
    joinMeeting();
    // Two stereo frames: four samples, passed with a frame count of 2.
    const float sound[4] = {0.1f, 0.1f, 0.2f, 0.2f};
    module->bindings().onMeetingMix(sound, 2);
    EXPECT_EQ(module->bindings().audioFramesOf(small), 0u) << "no sound before the meeting is connected";

    connectWith({person("A", "Anna", true), person("B", "Boris", true, true)});
    EXPECT_EQ(fake->wanted, (WantedViews{{"A", {1920, 1080}}, {"B#share", {1920, 1080}}}));
    module->bindings().onMeetingAudio("A", sound, 2);  // the Goloom hands over no one's own sound
    module->bindings().onMeetingMix(sound, 2);
    // 2 and not 4 shows that the sound sent for "A" reached no input, not even the one set to
    // Isolated.
    for (const std::string& key : {small, large, share, nobody})
        EXPECT_EQ(module->bindings().audioFramesOf(key), 2u) << key << ": the mix, whoever it shows";

    store.patch([&](ProductionState& show) { std::erase_if(show.inputs, [&](const InputState& in) { return in.key == large; }); },
                true);
    service->refreshInputs();
    // With the 1080P input gone, the 360P one decides the size.
    EXPECT_EQ(fake->wanted.at("A"), (meeting::ViewSize{640, 360}));
    // This is the first input, the one whose setup joinMeeting saved.
    EXPECT_FALSE(store.inputByKey(small)->source.params->get().contains("audio")) << "a save stores no sound choice";
}

}  // namespace
}  // namespace kvn::telemost
