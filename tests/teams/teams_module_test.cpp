// The skeleton with Teams' table over a session the test drives: the setup
// record, which stream each input shows and at which height, the lobby,
// the mix on every connected input, black cards, titles and the state
// document's members.
#include "meetings/common/meeting_module.h"
#include "meetings/teams/teams_module.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::teams {
namespace {

using meeting::MeetingParticipant;
using meeting::WantedViews;

// A session without any network: the test fills `people`, calls the service's onState and
// onChanged itself, and reads back from `wanted` what the service asked for last.
struct DrivenSession : meeting::MeetingSession {
    WantedViews wanted;
    std::vector<MeetingParticipant> people;
    int joins = 0;

    void requestWay(QNetworkAccessManager&, const meeting::MeetingSetup&, QObject*,
                    std::function<void(const meeting::Way&)> done) override
    {
        done(meeting::Way{});
    }
    void join(const meeting::Way&, const std::string&, bool, bool) override { ++joins; }
    void leave() override {}
    void setName(const std::string&) override {}
    void setVideoRate(int, int) override {}
    void setSending(bool, bool) override {}
    void setWantedViews(const WantedViews& w) override { wanted = w; }
    void pushReturnVideo(telemost::Nv12Picture&) override {}
    void pushReturnAudio(const float*, size_t) override {}
    Json mediaStats() const override { return Json::object(); }
    void setDirect(bool) override {}
    bool direct() const override { return true; }
    bool hasBindAddress() const override { return false; }
    std::vector<MeetingParticipant> roster() const override { return people; }
};

class TeamsModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        meeting::ModuleTable table = teamsTable();
        // The factory has to be replaced before the table is moved into the module. The module
        // owns the session it gets; `session` points at the same object, is null until the factory
        // has run and is usable only while the module keeps that session.
        table.makeSession = [this](meeting::MeetingSession::Callbacks, QObject*) {
            auto made = std::make_unique<DrivenSession>();
            session = made.get();
            return made;
        };
        module = std::make_unique<meeting::MeetingModule>(std::move(table), &store);
        service = module->ensureService();
    }
    void TearDown() override { module->dropService(); }

    std::string addInput(const Json& params = Json::object(), const std::string& title = "Teams")
    {
        InputState input;
        // Keys count up from the inputs already there, t1 then t2, and stay distinct as long as a
        // test only adds inputs.
        input.key = "t" + std::to_string(store.state.inputs.size() + 1);
        input.type = "Teams";
        input.title = title;
        input.source.params = JsonValue(params);
        store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
        return input.key;
    }
    void join(bool blackCards = false)
    {
        meeting::MeetingSetup setup;
        setup.link = "https://teamsorg.test/meet/4242";
        setup.blackCards = blackCards;
        // With true as its second argument saveSetup stores the setup and also starts the join; no
        // other call here does.
        module->saveSetup(setup, true);
    }
    void settle()
    {
        // The refresh after a store change is deferred, and a handler run in one pass can post
        // work for the next, hence more than one pass.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Declared before `module`, which is given its address, so that it is destroyed after it.
    Store store;
    std::unique_ptr<meeting::MeetingModule> module;
    meeting::Service* service = nullptr;
    DrivenSession* session = nullptr;
};

TEST_F(TeamsModule, StoredSetupReadsTolerantly)
{
    const std::string key = addInput({{"meeting", {{"kbps", "abc"}, {"name", "Desk"}}}});
    EXPECT_EQ(module->loadSetup(key).kbps, 1500) << "a kbps of the wrong type keeps its default";
    EXPECT_EQ(module->loadSetup(key).name, "Desk");
    // setParam replaces the whole `meeting` object rather than merging into it, so the name Desk
    // is gone afterwards. 99999 is held to the upper bound of 4000.
    module->setParam(key, "meeting", Json{{"kbps", 99999}});
    EXPECT_EQ(module->loadSetup(key).kbps, 4000);
    EXPECT_EQ(module->loadSetup(key).name, "Kavren") << "an absent key reads its default";
    const std::string second = addInput();
    EXPECT_EQ(module->loadSetup(second).kbps, 4000) << "an input without a setup reads the first one's";
}

TEST_F(TeamsModule, LobbyThenParticipantsOnTheInputs)
{
    // This input names no participant and ends up with Ann, the first of the roster. The next one
    // asks for her by name, so two inputs share one stream at different heights.
    const std::string ann = addInput({{"resolution", "360P"}});
    const std::string ann1080 = addInput({{"resolution", "1080P"}, {"participant", "Ann"}});
    const std::string autoBob = addInput({{"participant", "Bob"}, {"data", "Auto"}}, "Bob's camera");
    const std::string shareBob = addInput({{"participant", "Bob"}, {"data", "Share"}});
    join();
    settle();
    EXPECT_EQ(service->status().meeting, "4242");
    EXPECT_EQ(service->inputLinks().at(ann).cardKey, "1||Connecting…");

    service->onState("waiting", "");
    EXPECT_EQ(service->status().text, "Waiting in the lobby — somebody in the meeting has to let Kavren in");
    EXPECT_EQ(service->inputLinks().at(ann).cardKey, "1||Waiting in the lobby to be let in");

    session->people = {{.id = "a", .name = "Ann", .video = true, .talking = true}, {.id = "b", .name = "Bob", .video = true}};
    service->onState("connected", "");
    service->onChanged();
    settle();
    // One entry per stream, at the largest height its inputs want. Bob's camera gets 720 because
    // his input sets no resolution, and the Share input adds nothing while he does not share.
    EXPECT_EQ(session->wanted, (WantedViews{{"a", {1920, 1080}}, {"b", {1280, 720}}})) << "360P and 1080P of Ann: 1080";
    EXPECT_EQ(service->inputLinks().at(autoBob).streamKey, "b") << "Auto follows the camera while Bob does not share";
    EXPECT_EQ(service->inputLinks().at(shareBob).streamKey, "");
    EXPECT_EQ(service->inputLinks().at(shareBob).cardKey, "0|Bob|Not sharing");
    // The default title Teams gives way to the participant's name and comes back after the leave
    // below.
    EXPECT_EQ(store.inputByKey(ann)->title, "Ann");
    EXPECT_EQ(store.inputByKey(autoBob)->title, "Bob's camera") << "a title the operator typed stays";

    // Two frames of two samples each; the count passed in and read back is in frames, not floats.
    const float sound[4] = {0.1f, 0.1f, 0.2f, 0.2f};
    module->bindings().onMeetingMix(sound, 2);
    for (const std::string& key : {ann, ann1080, autoBob, shareBob})
        EXPECT_EQ(module->bindings().audioFramesOf(key), 2u) << key << ": every connected input takes the mix";

    // A share is a stream of its own, named by the participant's id plus #share. Auto moves to it
    // once it exists, so both of Bob's inputs now show one stream, asked for at 1080 although
    // neither sets a resolution.
    session->people[1].share = true;
    service->onChanged();
    EXPECT_EQ(service->inputLinks().at(autoBob).streamKey, "b#share");
    EXPECT_EQ(service->inputLinks().at(shareBob).streamKey, "b#share");
    EXPECT_EQ(session->wanted.at("b#share").height, 1080);

    const Json doc = module->stateDocument();
    EXPECT_FALSE(doc.contains("ktalk"));
    EXPECT_FALSE(doc.contains("network"));
    EXPECT_EQ(doc["participants"][0], (Json{{"id", "a"}, {"name", "Ann"}, {"video", true}, {"muted", false},
                                            {"share", false}, {"talking", true}}));
    EXPECT_EQ(doc["inputs"][0]["participant"], "Ann");

    service->onState("closed", "The media connection to the meeting failed");
    service->onState("connected", "");
    EXPECT_EQ(service->mediaFailures(), 0) << "a connected meeting starts the VPN alternation again";
    module->leave();
    settle();
    EXPECT_EQ(store.inputByKey(ann)->title, "Teams");
    EXPECT_EQ(module->bindings().audioFramesOf(ann), 0u);
}

TEST_F(TeamsModule, BlackCardsFollowTheStream)
{
    const std::string key = addInput();
    join(true);
    // The last digit tells whether a picture is there: 0 while joining, 1 with Ann's camera on, 0
    // again once it is off. No settle() is needed, as onChanged updates the links before it
    // returns.
    EXPECT_EQ(service->inputLinks().at(key).cardKey, "black|0");
    session->people = {{.id = "a", .name = "Ann", .video = true}};
    service->onState("connected", "");
    service->onChanged();
    EXPECT_EQ(service->inputLinks().at(key).cardKey, "black|1");
    session->people[0].video = false;
    service->onChanged();
    EXPECT_EQ(service->inputLinks().at(key).cardKey, "black|0");
}

TEST_F(TeamsModule, InputRemovedWhileJoining)
{
    const std::string key = addInput();
    join();
    ASSERT_EQ(service->status().state, "joining");
    store.patch([&](ProductionState& show) { show.inputs.clear(); }, true);
    settle();  // the coalesced refresh after the store change
    EXPECT_TRUE(service->inputLinks().empty()) << "its binding goes";
    EXPECT_TRUE(module->stateDocument()["inputs"].empty());
    module->bindings().deliverCard(key, QImage());  // a late card finds no source
    // With no input left, a new join ends in an error text instead of a connection attempt.
    module->leave();
    module->join();
    EXPECT_EQ(service->status().text, "Error: Add a Teams input first");
}

}  // namespace
}  // namespace kvn::teams
