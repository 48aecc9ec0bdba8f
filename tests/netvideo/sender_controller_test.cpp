// The network sender controller over senders of the test's own: which
// senders the settings want and what replaces one, the rates and channel
// counts, the warnings of a library or a sender that fails, the frame
// step's items, the MultiView claims, and senders ending aside. The
// two-entry queue's hand-off.
#include "devices/netvideo/net_sender.h"
#include "devices/netvideo/sender_controller.h"

#include "engine/view_demand.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace kvn::netout {
namespace {

// What the fake senders were asked, shared by all of them.
struct SenderLog {
    // Guards the lists and both hold flags, because senders are made and ended on other threads
    // than the test's.
    std::mutex mutex;
    std::vector<std::string> made;
    std::vector<std::string> ended;
    // Filled together with ended, so the same index in both lists belongs to the same sender.
    std::vector<std::thread::id> endedOn;
    bool holdEnds = false;    // a sender's end waits until released
    bool holdMaking = false;  // so does the factory
    // Serves both waits, for making and for ending, so whoever clears a flag has to use
    // notify_all: notify_one could wake a thread that waits for the other flag.
    std::condition_variable released;
};

// Keeps a reference to the log and writes to it in its destructor, so the log must outlive every
// sender.
class FakeSender final : public Sender {
public:
    FakeSender(const SenderPlan& wanted, SenderLog& log, bool open) : wanted_(wanted), log_(log), open_(open)
    {
        std::lock_guard lock(log_.mutex);
        log_.made.push_back(wanted.name);
    }
    // Blocks whichever thread destroys the sender for as long as holdEnds is set. The wait
    // releases the mutex, so the test can still read the log and clear the flag meanwhile.
    ~FakeSender() override
    {
        std::unique_lock lock(log_.mutex);
        log_.released.wait(lock, [this] { return !log_.holdEnds; });
        log_.ended.push_back(wanted_.name);
        log_.endedOn.push_back(std::this_thread::get_id());
    }
    bool isOpen() const override { return open_; }
    bool hasVideo() const override { return wanted_.video; }
    const std::string& name() const override { return wanted_.name; }
    void setFrameRate(int, int, bool) override {}
    void submit(Frame&) override {}
    // Fixed figures, so that a test can recognise them when they come back through the
    // controller's stats().
    Stats stats() const override { return {.kbps = -1, .frames = 7, .dropped = 1, .connections = 2}; }

private:
    SenderPlan wanted_;
    SenderLog& log_;
    bool open_;
};

// The warnings the controller logs ("ndi output: …").
class Warnings {
public:
    // Qt takes a plain function pointer, so the handler cannot capture this object and the lines
    // live in a static list. That list outlasts a test and is therefore emptied here. While the
    // handler is installed, messages that do not match are swallowed.
    Warnings()
    {
        lines() = {};
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.contains(QStringLiteral(" output: ")))
                lines().push_back(text.toStdString());
        });
    }
    ~Warnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> seen;
        return seen;
    }

private:
    QtMessageHandler previous_;
};

// Runs the real controller against a real store, with fake senders from a factory that a test can
// hold up or make fail. Tests change the store through settings() or show(), which return once the
// controller has its senders, and then look at the log and at what the controller reports.
class SenderController : public ::testing::Test {
protected:
    // Making is released before the controller goes, so that a factory call still waiting, for
    // instance after a failed assertion, can finish. That call uses members of this fixture, which
    // are destroyed only after this body.
    ~SenderController() override
    {
        {
            std::lock_guard lock(log.mutex);
            log.holdMaking = false;
        }
        log.released.notify_all();
        controller.reset();
        std::lock_guard lock(log.mutex);
        log.holdEnds = false;
    }

    void start()
    {
        // The callbacks capture this fixture and are called for as long as the controller lives.
        // An empty store wants no senders, so start() alone does not call the factory.
        controller = std::make_unique<OutputController>(
            nullptr, "ndi", Proto::Ndi,
            [this](const SenderPlan& wanted, std::string* error) -> std::unique_ptr<Sender> {
                // Plain members written on the controller's maker thread. Tests read them, and
                // change failCreation and creationError, only when no sender is being made, that
                // is after settle().
                ++factoryCalls;
                makerThread = std::this_thread::get_id();
                {
                    std::unique_lock lock(log.mutex);
                    // Waiting releases the log's mutex, so the test can clear holdMaking. The lock
                    // is gone again before the sender is built, whose constructor takes the same
                    // mutex.
                    log.released.wait(lock, [this] { return !log.holdMaking; });
                }
                // Two ways to fail: without a text the factory returns a sender that is not open,
                // with a text it returns none and hands the text over in error. The controller has
                // to cope with both.
                if (failCreation) {
                    *error = creationError;
                    return creationError.empty() ? std::make_unique<FakeSender>(wanted, log, false) : nullptr;
                }
                return std::make_unique<FakeSender>(wanted, log, true);
            },
            [this](std::string* error) {
                *error = unavailable;
                // An empty text means that the library is there; any other text is the reason it
                // is not.
                return unavailable.empty();
            },
            OutputController::Services{.store = store, .views = &views, .compositor = {}, .frameRate = [] {
                                           return 25.0;
                                       }});
        // Makes the controller look at the store as it is now, so what a test set up before
        // start() counts too.
        controller->refresh();
        settle();
    }
    // Until the controller has every sender it asked for.
    void settle()
    {
        // Finished senders reach the controller through this thread's event loop, so the loop has
        // to keep running here; just sleeping would never end the wait. Five seconds bound a
        // sender that does not arrive. The assertion below then fails the test but returns only
        // from this helper, so the calling test goes on.
        QDeadlineTimer deadline(5000);
        while (controller->making() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();  // the last answer
        ASSERT_FALSE(controller->making());
    }
    // Not for use while holdMaking is set: settle() would wait out its deadline and fail. Such
    // tests call store.patchSettings() themselves.
    void settings(const std::function<void(AppSettings&)>& edit)
    {
        store.patchSettings(edit);
        settle();
    }
    // The change arrives as an event, so it has to be delivered before settle() starts. Otherwise
    // settle() would find nothing being made, leave its loop and deliver the change in its last
    // step, with a sender possibly just begun.
    void show(const std::function<void(ProductionState&)>& edit)
    {
        store.patch(edit, true);
        QCoreApplication::processEvents();  // Store::changed
        settle();
    }
    // The key comes from the count of inputs, so the first is in1 and the second in2. Keys stay
    // unique only while no input is removed before another is added.
    std::string addInput(const std::string& type, const std::string& title)
    {
        InputState input;
        input.key = "in" + std::to_string(store.state.inputs.size() + 1);
        input.type = type;
        input.title = title;
        input.width = 1280;
        input.height = 720;
        show([&](ProductionState& s) { s.inputs.push_back(input); });
        return input.key;
    }
    // Returns a copy taken under the lock, so the caller can compare it while other threads go on
    // logging.
    std::vector<std::string> made()
    {
        std::lock_guard lock(log.mutex);
        return log.made;
    }

    Store store;
    ViewDemand views;
    SenderLog log;
    Warnings warnings;
    int factoryCalls = 0;
    std::thread::id makerThread;
    bool failCreation = false;
    std::string creationError;
    std::string unavailable;
    // Declared after the store, the views and the log, so it is destroyed before them. A test may
    // reset it earlier to see what it gives back; the reset in the destructor then does nothing.
    std::unique_ptr<OutputController> controller;
};

TEST(WantedSenders, SlotsBusesAndInputsInCreationOrder)
{
    ProductionState state;
    AppSettings settings;
    // One slot more than can have a sender: the ninth is switched on like the others but must not
    // show up in the plans.
    settings.outputs.slots.resize(9);
    for (OutputSlot& slot : settings.outputs.slots)
        slot.ndi = true;
    settings.outputs.slots[1].audioChannels = "";
    settings.outputs.slots[2].boost20db = true;
    settings.outputs.slots[3].ndi = false;
    // Slot 3 is on for OMT alone, so the NDI plans go from out2 to out4. Keys and names keep the
    // slot's own number and do not close the gap.
    settings.outputs.slots[3].omt = true;
    settings.outputs.audioNdi = true;
    settings.audioOutputs.buses.B.device = "Speakers";
    settings.outputs.cameraNdi = true;
    // Three of the four get a sender; Colour is the type that is left out.
    for (const char* type : {"Camera", "Colour", "AudioInput", "VideoCall"}) {
        InputState input;
        input.key = std::string("key-") + type;
        input.type = type;
        input.title = std::string("My ") + type;
        state.inputs.push_back(input);
    }
    const std::vector<SenderPlan> wanted = buildPlans(Proto::Ndi, state, settings);
    std::vector<std::string> keys;
    for (const SenderPlan& s : wanted)
        keys.push_back(s.key + "=" + s.name);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "out0=Kavren - Output 1", "out1=Kavren - Output 2", "out2=Kavren - Output 3",
                        "out4=Kavren - Output 5", "out5=Kavren - Output 6", "out6=Kavren - Output 7",
                        "out7=Kavren - Output 8", "bus:M=Kavren - Master Audio", "bus:B=Kavren - Bus B Audio",
                        "cam:key-Camera=Kavren - My Camera", "cam:key-AudioInput=Kavren - My AudioInput",
                        "cam:key-VideoCall=Kavren - My VideoCall"}))
        << "nine slots give out0 to out7; a bus without a device has no sender";
    EXPECT_EQ(wanted[1].audioSource, "Master") << "an empty audio source is the master";
    // The signature holds what makes a sender a different one. Here 20 dB appears as the factor 10
    // (10 to the power 20/20). The master bus has factor 1 and an "a" in place of the "v", as it
    // sends no pictures.
    EXPECT_EQ(planSignature(wanted[2]), "Kavren - Output 3|Master|10.000000|v|Default");
    EXPECT_EQ(planSignature(wanted[7]), "Kavren - Master Audio|Master|1.000000|a|");
    EXPECT_EQ(wanted[8].audioSource, "BusB");
    EXPECT_EQ(wanted[9].audioSource, "ch:key-Camera");
    EXPECT_FALSE(wanted[10].video) << "an audio input's sender has no pictures";
    EXPECT_EQ(wanted[10].inputKey, "key-AudioInput");

    // The off switch belongs to one protocol: it empties the NDI plans although their flags are
    // still set, and OMT still gets out3.
    state.outputsStatus.ndiOff = true;
    EXPECT_TRUE(buildPlans(Proto::Ndi, state, settings).empty());
    EXPECT_EQ(buildPlans(Proto::Omt, state, settings).front().key, "out3") << "OMT has its own flags";
    EXPECT_EQ(buildPlans(Proto::Syphon, state, settings).size(), 0u);
}

TEST(WantedSenders, RatesAndChannels)
{
    // Rates near a broadcast rate become its exact fraction: 30000/1001 is 29.97003, which 29.97
    // stands for. 12.5 becomes 25/2, and 50.0004 is taken as 50. Zero, negative and NaN rates fall
    // back to 30000/1001, and a huge rate is held at 1000/1.
    const std::pair<double, RateFraction> rates[] = {
        {29.97, {30000, 1001}}, {59.94, {60000, 1001}}, {23.976, {24000, 1001}}, {25, {25, 1}},
        {12.5, {25, 2}},        {0, {30000, 1001}},     {-3, {30000, 1001}},     {50.0004, {50, 1}},
        {NAN, {30000, 1001}},   {1e300, {1000, 1}},
    };
    for (const auto& [fps, rate] : rates) {
        const RateFraction got = frameRateFraction(fps);
        EXPECT_EQ(got, rate) << fps << " gives " << got.numerator << "/" << got.denominator;
    }
    // A source written as bus letters has two channels per letter: M gives 2, MA gives 4 and
    // MABCDEFG gives 16. Whole names such as Master or Headphones are not read letter by letter
    // and give 2, as does an empty source.
    const std::pair<const char*, int> channels[] = {{"Master", 2},   {"Headphones", 2}, {"BusC", 2}, {"ch:abc", 2},
                                                    {"MA", 4},       {"M", 2},          {"", 2},     {"MABCDEFG", 16},
                                                    {"Output", 2}};
    for (const auto& [source, count] : channels)
        EXPECT_EQ(audioChannelsFor(source), count) << source;
}

TEST_F(SenderController, FollowsTheSettingsAndReplacesOnlyWhatChanged)
{
    start();
    EXPECT_TRUE(controller->liveKeys().empty());
    EXPECT_EQ(factoryCalls, 0);
    // Slot 1 stays off between two that are on, to show that keys follow the slot and not the
    // position in the list.
    settings([](AppSettings& s) {
        s.outputs.slots.resize(3);
        s.outputs.slots[0].ndi = true;
        s.outputs.slots[2].ndi = true;
        s.outputs.slots[2].resolution = "HD720";
        s.outputs.slots[2].alpha = "Straight";
    });
    EXPECT_EQ(controller->liveKeys(), (std::vector<std::string>{"out0", "out2"}));
    EXPECT_EQ(made(), (std::vector<std::string>{"Kavren - Output 1", "Kavren - Output 3"}));
    const std::vector<OutputController::Item> items = controller->publishedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].captureName, "ndi:out0");
    // A slot without a size of its own is published as 0 x 0 in UYVY. The other names HD720 and
    // asks for alpha, which UYVY cannot carry, so its item is BGRA.
    EXPECT_EQ(std::tuple(items[0].width, items[0].height, items[0].format, items[0].straightAlpha),
              std::tuple(0, 0, CaptureFormat::Uyvy, false));
    EXPECT_EQ(std::tuple(items[1].width, items[1].height, items[1].format, items[1].straightAlpha),
              std::tuple(1280, 720, CaptureFormat::Bgra, true));

    // A new source keeps the sender; a new gain makes a new one.
    settings([](AppSettings& s) { s.outputs.slots[0].source = "Preview"; });
    // The picture source is not part of the signature, so the sender stays and only its published
    // item shows another view.
    EXPECT_EQ(made().size(), 2u);
    EXPECT_EQ(controller->publishedItems()[0].view.kind, ViewKind::Preview);
    // The gain is part of the signature, so the same key gets a new sender and the factory is
    // called a third time.
    settings([](AppSettings& s) { s.outputs.slots[0].boost20db = true; });
    EXPECT_EQ(made().size(), 3u);

    // Off removes every sender at once; on brings them back.
    show([](ProductionState& s) { s.outputsStatus.ndiOff = true; });
    EXPECT_TRUE(controller->liveKeys().empty());
    EXPECT_TRUE(controller->publishedItems().empty());
    show([](ProductionState& s) { s.outputsStatus.ndiOff = false; });
    EXPECT_EQ(controller->liveKeys(), (std::vector<std::string>{"out0", "out2"}));

    // A slot that disappears takes its sender with it.
    settings([](AppSettings& s) { s.outputs.slots.resize(1); });
    EXPECT_EQ(controller->liveKeys(), (std::vector<std::string>{"out0"}));
    const std::vector<OutputController::SenderStats> stats = controller->stats();
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].name, "Kavren - Output 1");
    // The 2 is the fake sender's fixed figure, so the stats were asked of the sender itself.
    EXPECT_EQ(stats[0].stats.connections, 2);
}

TEST_F(SenderController, InputSendersFollowTheirInputs)
{
    start();
    const std::string camera = addInput("Camera", "Desk");
    const std::string mic = addInput("AudioInput", "Mic");
    settings([](AppSettings& s) { s.outputs.cameraNdi = true; });
    EXPECT_EQ(made(), (std::vector<std::string>{"Kavren - Desk", "Kavren - Mic"}));
    // Both senders are live, but items are the requests for pictures, so the microphone has none.
    // The camera's item takes its size from the input.
    const std::vector<OutputController::Item> items = controller->publishedItems();
    ASSERT_EQ(items.size(), 1u) << "an audio input's sender gets no pictures";
    EXPECT_EQ(items[0].view, ViewKind::ofInput(camera));
    EXPECT_EQ(std::pair(items[0].width, items[0].height), std::pair(1280, 720));
    // Moving the input keeps its sender; renaming it makes a new one.
    show([](ProductionState& s) { std::swap(s.inputs.front(), s.inputs.back()); });
    EXPECT_EQ(made().size(), 2u);
    show([&](ProductionState& s) {
        for (InputState& input : s.inputs)
            if (input.key == camera)
                input.title = "Desk 2";
    });
    // The input's title is in the sender's name, and so in the signature, while its key stays the
    // same. The old sender is therefore replaced, not joined by a second one.
    EXPECT_EQ(made().back(), "Kavren - Desk 2");
    EXPECT_EQ(made().size(), 3u);
    show([&](ProductionState& s) { std::erase_if(s.inputs, [&](const InputState& i) { return i.key == mic; }); });
    EXPECT_EQ(controller->liveKeys(), (std::vector<std::string>{"cam:" + camera}));
}

TEST_F(SenderController, FailuresAreToldOnceAndNotTriedAgainUntilTheyChange)
{
    // The library is asked before any sender is made, so the factory is never reached while this
    // text is set. Two changes of the settings meet the same text and give one warning.
    unavailable = "NDI Runtime not found.";
    start();
    settings([](AppSettings& s) { s.outputs.slots[0].ndi = true; });
    settings([](AppSettings& s) { s.outputs.slots[1].ndi = true; });
    EXPECT_EQ(factoryCalls, 0);
    EXPECT_EQ(Warnings::lines(), (std::vector<std::string>{"ndi output: NDI Runtime not found."}));
    // The next change of the settings asks the library again, and the warning is held back only
    // while the text stays the same.
    unavailable = "Incompatible NDI runtime (x), missing y";
    settings([](AppSettings& s) { s.outputs.slots[1].ndi = false; });
    EXPECT_EQ(Warnings::lines().size(), 2u) << "a different text is told again";

    Warnings::lines().clear();
    unavailable.clear();
    failCreation = true;  // a closed sender, no reason
    // Slot 2 has no sender; the edit merely makes the controller look again, now with a library
    // that is there. Slot 0 is still on and is what the factory is asked for. Since the factory
    // gives no reason, the warning uses a general text.
    settings([](AppSettings& s) { s.outputs.slots[2].source = "Preview"; });
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_EQ(Warnings::lines(), (std::vector<std::string>{"ndi output: Kavren - Output 1: unable to create sender"}));
    // This does change slot 0, but not its signature, so the failed sender still counts as the
    // same one.
    settings([](AppSettings& s) { s.outputs.slots[0].source = "Preview"; });
    EXPECT_EQ(factoryCalls, 1) << "the same sender is not tried again";
    creationError = "the name is taken";
    settings([](AppSettings& s) { s.outputs.slots[0].boost20db = true; });
    EXPECT_EQ(factoryCalls, 2) << "a changed sender is tried again";
    EXPECT_EQ(Warnings::lines().back(), "ndi output: Kavren - Output 1: the name is taken");
    failCreation = false;
    // Taking the sender out of the settings also forgets its failure. When it returns, its
    // signature equals the failed one, boost included, and yet it is made.
    settings([](AppSettings& s) { s.outputs.slots[0].ndi = false; });
    settings([](AppSettings& s) { s.outputs.slots[0].ndi = true; });
    EXPECT_EQ(controller->liveKeys(), (std::vector<std::string>{"out0"})) << "gone and back: tried again";
}

TEST_F(SenderController, AMultiViewSenderHoldsTheMultiViewWanted)
{
    start();
    settings([](AppSettings& s) {
        s.outputs.slots[0].ndi = true;
        s.outputs.slots[0].source = "MultiView2";
    });
    EXPECT_TRUE(views.multiviewWanted());
    // The sender stays the same here; the change of its view alone has to give the claim back, and
    // the next change has to take it again.
    settings([](AppSettings& s) { s.outputs.slots[0].source = "Output"; });
    EXPECT_FALSE(views.multiviewWanted());
    settings([](AppSettings& s) { s.outputs.slots[0].source = "MultiView"; });
    EXPECT_TRUE(views.multiviewWanted());
    settings([](AppSettings& s) { s.outputs.slots[0].ndi = false; });
    EXPECT_FALSE(views.multiviewWanted()) << "a removed sender gives its count back";
    settings([](AppSettings& s) { s.outputs.slots[0].ndi = true; });
    EXPECT_TRUE(views.multiviewWanted());
    controller.reset();
    EXPECT_FALSE(views.multiviewWanted()) << "so does the controller's end";
}

// A sender's end may take a while (its threads, the runtime's instance):
// it happens on the controller's reaper while the GUI thread goes on.
TEST_F(SenderController, SendersEndAsideWithoutHoldingTheGuiThread)
{
    start();
    settings([](AppSettings& s) { s.outputs.slots[0].ndi = true; });
    {
        // Set only now, after the sender exists, and under the mutex, because the destructor reads
        // the flag on another thread.
        std::lock_guard lock(log.mutex);
        log.holdEnds = true;
    }
    // settle() can return here because making() covers senders being made, not those being ended.
    settings([](AppSettings& s) { s.outputs.slots[0].ndi = false; });  // returns while the end waits
    EXPECT_TRUE(controller->liveKeys().empty());
    {
        std::lock_guard lock(log.mutex);
        // An empty list proves that the destructor is still waiting and that the calls above did
        // not wait for it. The flag is cleared under the same lock, so the end cannot slip in
        // between the check and the release.
        EXPECT_TRUE(log.ended.empty());
        log.holdEnds = false;
    }
    log.released.notify_all();
    // Has to come after the release: it waits for the held destructor, which would otherwise never
    // finish. Afterwards the log is complete and can be compared without polling.
    controller.reset();  // waits for what is ending
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.ended, std::vector<std::string>{"Kavren - Output 1"});
    EXPECT_NE(log.endedOn[0], std::this_thread::get_id());
}

TEST(FrameQueue, AThirdPictureDropsTheOlderAndBuffersCirculate)
{
    FrameQueue queue;
    // The width names the picture. Each one allocates pixels of its own, so the address of its
    // buffer identifies it later.
    const auto picture = [](int n) {
        Frame frame;
        frame.width = n;
        frame.pixels.assign(std::size_t(n), std::uint8_t(n));
        return frame;
    };
    std::vector<const std::uint8_t*> buffers;
    std::vector<const std::uint8_t*> givenBack;
    for (int n = 1; n <= 4; ++n) {
        Frame frame = picture(n);
        // The address is noted before push(), which exchanges the frame's contents with those of a
        // queue entry; afterwards the frame holds what that entry had. For the third picture that
        // is the buffer of the first.
        buffers.push_back(frame.pixels.data());
        queue.push(frame);
        givenBack.push_back(frame.pixels.data());
    }
    // The first two took empty entries; each later one dropped the older
    // waiting picture and got its buffer back for reuse.
    EXPECT_EQ(givenBack, (std::vector<const std::uint8_t*>{nullptr, nullptr, buffers[0], buffers[1]}));
    EXPECT_EQ(queue.dropped, 2);
    const std::uint8_t* fourth = buffers[3];
    std::unique_lock lock(queue.mutex);
    // The mutex has to be held for waitFor() and pop(). A timeout of 0 is enough, since pictures 3
    // and 4 are already waiting; 1 and 2 are the two counted as dropped.
    ASSERT_TRUE(queue.waitFor(lock, 0));
    Frame out;
    queue.pop(out);
    EXPECT_EQ(out.width, 3);
    queue.pop(out);
    EXPECT_EQ(out.width, 4);
    // The same address shows that the pixels were handed through the queue without being copied.
    EXPECT_EQ(out.pixels.data(), fourth);
    EXPECT_FALSE(queue.waitFor(lock, 10)) << "empty";
    lock.unlock();
    // close() may run before the wait begins or during it; waitFor() has to return true in both
    // cases. The queue is empty here, so true does not promise a picture: a caller has to look at
    // closed as well.
    std::thread closer([&] { queue.close(); });
    lock.lock();
    EXPECT_TRUE(queue.waitFor(lock, 5000));
    EXPECT_TRUE(queue.closed);
    lock.unlock();
    closer.join();
}

}  // namespace
}  // namespace kvn::netout

namespace kvn::netout {
namespace {

// Making a sender opens the runtime's send instance, which may take a while:
// it happens on the controller's maker while the GUI thread goes on, and a
// sender no longer wanted as it was when asked for is not kept.
TEST_F(SenderController, SendersAreMadeAsideWithoutHoldingTheGuiThread)
{
    start();
    {
        std::lock_guard lock(log.mutex);
        log.holdMaking = true;
    }
    // Written to the store directly, because settings() would wait for the sender that is being
    // held.
    store.patchSettings([](AppSettings& s) { s.outputs.slots[0].ndi = true; });  // returns while making waits
    EXPECT_TRUE(controller->making());
    EXPECT_TRUE(controller->liveKeys().empty());
    // The gain changes the signature while the first sender is still in the factory, so that
    // sender is out of date by the time it arrives.
    store.patchSettings([](AppSettings& s) { s.outputs.slots[0].boost20db = true; });  // changed on its way
    {
        std::lock_guard lock(log.mutex);
        log.holdMaking = false;
    }
    log.released.notify_all();
    settle();
    EXPECT_NE(makerThread, std::this_thread::get_id());
    // One call for the outdated sender and one for the sender wanted now. Just one of them is
    // adopted, which is why there is a single key and a single item.
    EXPECT_EQ(factoryCalls, 2);
    EXPECT_EQ(controller->liveKeys(), (std::vector<std::string>{"out0"}));
    ASSERT_EQ(controller->publishedItems().size(), 1u);
    // Waits for the senders still ending, so both ends are in the log when it is read: the
    // outdated sender's and the adopted one's.
    controller.reset();
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.made.size(), 2u);
    EXPECT_EQ(log.ended.size(), 2u) << "the stale sender ended too";
}

// A sender asked for and then no longer wanted at all is ended, never adopted.
TEST_F(SenderController, ASenderUnwantedOnItsWayIsDropped)
{
    start();
    {
        std::lock_guard lock(log.mutex);
        log.holdMaking = true;
    }
    store.patchSettings([](AppSettings& s) { s.outputs.slots[0].ndi = true; });
    // Withdrawn while the factory is still held. The call cannot be taken back, so the sender will
    // be made and has to be turned away on arrival.
    store.patchSettings([](AppSettings& s) { s.outputs.slots[0].ndi = false; });
    {
        std::lock_guard lock(log.mutex);
        log.holdMaking = false;
    }
    log.released.notify_all();
    // The controller counts as making until the held call has answered, so the checks below run
    // after the unwanted sender arrived and not before.
    settle();
    EXPECT_TRUE(controller->liveKeys().empty());
    EXPECT_TRUE(controller->publishedItems().empty());
    EXPECT_FALSE(views.multiviewWanted());
}

}  // namespace
}  // namespace kvn::netout
