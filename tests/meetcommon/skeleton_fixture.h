/*
 * Runs a MeetingModule and its service with the session and timers replaced by recorders, so a
 * test decides when an answer, a state or a time-out comes. SetUp fills a ModuleTable whose
 * makeSession leaves the newest session in fake, and passes a timer factory that leaves the newest
 * timer in timer. Tests add an input to the store, save a setup with a link, then read what
 * reached the session. The pointers fake and timer own nothing and are valid only while their
 * objects live.
 */
#pragma once
// The meeting skeleton's test fixture: a module of type "Fake" over a fake
// session behind the session seam, with stepped timers.
#include "meetings/common/meeting_module.h"
#include "meetings/media/video_encoder.h"
#include "null_session.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QCoreApplication>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace kvn::meeting {

// Records what the service asks of a session. The return feed's fields are atomic because the
// render and sound threads write them while the test reads.
struct FakeSession : NullSession {
    Way next;                       // what requestWay answers
    int requests = 0;
    std::vector<bool> joinsDirect;  // setDirect before each join
    bool directFlag = true;
    WantedViews wanted;
    std::vector<MeetingParticipant> people;
    std::vector<std::pair<bool, bool>> sending;  // each setSending (video, audio)
    // The return feed's pushes (render and sound threads).
    std::atomic<int> pictures{0};
    std::atomic<int> lastWidth{0}, lastHeight{0};
    std::atomic<std::size_t> soundFrames{0};
    std::atomic<bool> stopped{false};  // set by a test once a stop returned
    std::atomic<bool> pushedAfterStop{false};
    std::function<void()> onGone;  // run as the session ends

    ~FakeSession() override
    {
        if (onGone)
            onGone();
    }

    // Answers before returning, so next must be set before the request.
    void requestWay(QNetworkAccessManager&, const MeetingSetup&, QObject*, std::function<void(const Way&)> done) override
    {
        ++requests;
        done(next);
    }
    // Notes the flag as it stands at the join, which shows whether setDirect came first.
    void join(const Way&, const std::string&, bool, bool) override { joinsDirect.push_back(directFlag); }
    void setSending(bool video, bool audio) override { sending.emplace_back(video, audio); }
    void setWantedViews(const WantedViews& w) override { wanted = w; }
    void pushReturnVideo(telemost::Nv12Picture& picture) override
    {
        ++pictures;
        lastWidth = picture.width;
        lastHeight = picture.height;
        // Once true it stays true, so a test can check it after its threads have ended.
        pushedAfterStop = pushedAfterStop || stopped;
    }
    void pushReturnAudio(const float*, size_t frames) override { soundFrames += frames; }
    void setDirect(bool d) override { directFlag = d; }
    bool direct() const override { return directFlag; }
    std::vector<MeetingParticipant> roster() const override { return people; }
};

// A timer that never runs by itself: start notes the wait and marks it active, and Skeleton::fire
// plays the time-out. The wait is written into the fixture, so it can be read after the timer is
// gone.
struct StepShot : OneShot {
    int* lastMs;
    explicit StepShot(int* last) : lastMs(last) {}
    void start(int ms) override { *lastMs = ms; active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    bool active = false;
};

class Skeleton : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModuleTable table;
        table.typeName = "Fake";
        table.prefix = "Fake";
        table.logPrefix = "Fake:";
        table.brand = QStringLiteral("Fake");
        table.texts.addInputFirst = QStringLiteral("Add a Fake input first");
        table.texts.linkNotSet = QStringLiteral("The link is not set");
        table.texts.noInput = "No Fake input";
        table.normalizeLink = [](const QString& l) { return l.startsWith("https://") ? l : QString(); };
        table.joinExtras = [](const QString&) { return JoinExtras{QStringLiteral("Room"), false, {}}; };
        table.makeSession = [this](MeetingSession::Callbacks, QObject*) {
            auto made = std::make_unique<FakeSession>();
            fake = made.get();
            return made;
        };
        table.captureName = "fake:return";
        module = std::make_unique<MeetingModule>(std::move(table), &store);
        service = module->ensureService(
            [this] {
                auto shot = std::make_unique<StepShot>(&waitMs);
                timer = shot.get();
                return shot;
            },
            returnPorts());
    }
    // Drops the service while the store, the module and a derived fixture's members still exist.
    void TearDown() override { module->dropService(); }
    // What the service's return feed reaches: nothing unless a test says.
    virtual ReturnPorts returnPorts() { return {}; }

    // Keys follow the number of inputs present: with two in the store the next is k3.
    std::string addInput(const std::string& title = "Fake", const Json& params = Json::object())
    {
        InputState input;
        input.key = "k" + std::to_string(store.state.inputs.size() + 1);
        input.type = "Fake";
        input.title = title;
        input.source.params = JsonValue(params);
        store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
        return input.key;
    }
    void joinLink(const std::string& link = "https://x/room")
    {
        // Needs an input in the store, as front() of an empty list is undefined.
        MeetingSetup setup = module->loadSetup(store.state.inputs.front().key);
        setup.link = link;
        module->saveSetup(setup, true);
    }
    // Runs the posted title patches.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
    // The flag is cleared first, so a handler that starts the timer again leaves it active.
    void fire() { timer->active = false; timer->onTimeout(); }

    // Declared before module, which is given its address, so it is destroyed after it.
    Store store;
    std::unique_ptr<MeetingModule> module;
    Service* service = nullptr;
    FakeSession* fake = nullptr;
    StepShot* timer = nullptr;
    int waitMs = 0;
};

}  // namespace kvn::meeting
