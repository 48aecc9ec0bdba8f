// The device registry over the simulated driver: keys and lookups, modes,
// the wait rule on other threads, a hanging or slow first enumeration, a
// failed probe, the GUI thread's answers that never wait, and the devices'
// documents read on the device thread (with the list, when asked, and in a
// driver that hangs while it reads them).
#include "devices/decklink/device_documents.h"
#include "devices/decklink/device_registry.h"
#include "sim_fixture.h"

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <future>
#include <thread>

namespace kvn::decklink::test {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down, on a clock that changes of the system time do not move. The
// lower bounds in the tests leave some slack on top of that.
std::int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Runs `call` on a thread of its own (a caller that may wait) and gives its result.
template <class Call>
auto offGui(Call call)
{
    // get() blocks the calling thread until `call` has returned, so a lambda may capture the
    // test's locals by reference. An exception thrown in `call` comes out here.
    return std::async(std::launch::async, call).get();
}

// `extra` is merged over the defaults at the top level: a key it names replaces the default, other
// keys are added. camera("Idle", {{"capture", false}, ...}) thus turns off the capture set here,
// while camera("Cam") keeps both modes, 1080p25 and the interlaced 1080i50.
json camera(const std::string& name, json extra = json::object())
{
    json d = {{"name", name}, {"model", "DeckLink Mini Recorder"}, {"capture", true},
              {"modes", json::array({modeJson("1080p25", 1920, 1080, "25"), modeJson("1080i50", 1920, 1080, "25", "i")})}};
    d.update(extra);
    return d;
}

// A probe that holds the device thread until released.
struct HeldProbe {
    // One-shot: a second set_value would throw. It must stay declared above `result`, whose
    // initializer takes its future.
    std::promise<bool> release;
    std::shared_future<bool> result{release.get_future().share()};
    // The lambda holds its own copy of the shared future. That keeps it copyable for
    // std::function, and a probe called again after the release returns the same value at once.
    std::function<bool()> probe() { return [r = result] { return r.get(); }; }
};

// Completions the device thread reports, waited for as events.
struct Published {
    std::mutex mutex;
    std::condition_variable done;
    // A running total that is not reset, so a notice that came before the wait still counts. After
    // a first list, waitFor(2) means the next one.
    int count = 0;
    std::function<void()> notice()
    {
        // Holds a pointer to this object, which must therefore outlive the registry that calls it.
        // As a fixture member it does, since the tests make their registry as a local.
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            done.notify_all();
        };
    }
    bool waitFor(int n)
    {
        std::unique_lock lock(mutex);
        // Gives false after 20 seconds, so a notice that does not come fails the test instead of
        // blocking the run.
        return done.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
    }
};

class DeviceRegistryWaits : public SimTest {
protected:
    // The stall limit lies one millisecond below the wait: with 1500 a request counts as stalled
    // at 1499. A caller that gives up after its full wait therefore finds the driver already
    // marked as hung, which HangInFirstEnumeration checks directly after the call.
    DeviceRegistry::Options options(int waitMs = 1500)
    {
        DeviceRegistry::Options o;
        o.waitMs = waitMs;
        o.stalledMs = waitMs - 1;
        o.onPublished = published.notice();
        return o;
    }
    void TearDown() override
    {
        // Lets calls still held in the simulated driver return before the base fixture cleans up,
        // also when an ASSERT ended the test early.
        sim::releaseHangs();
        SimTest::TearDown();
    }
    Published published;
};

TEST_F(DeviceRegistryWaits, KeysModesAndLookups)
{
    // The five devices cover the cases of a key: two equal names without an id are numbered in
    // list order (#1, #2), and a persistent id gives "pid:7" whatever the name. The last two have
    // no modes for different reasons: Idle can neither capture nor play, Blind can capture but
    // refuses its mode iterator.
    install({{"devices", json::array({camera("Cam"), camera("Cam"), camera("Cam", {{"persistentId", 7}}),
                                      camera("Idle", {{"capture", false}, {"playback", false}}),
                                      camera("Blind", {{"refuse", {"IDeckLinkInput::GetDisplayModeIterator"}}})})}});
    DeviceRegistry registry(options());
    const std::vector<DeviceInfo> list = offGui([&] { return registry.devices(false); });
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].key, "name:Cam#1");
    EXPECT_EQ(list[1].key, "name:Cam#2");
    EXPECT_EQ(list[2].key, "pid:7");
    EXPECT_EQ(list[0].inputModes.size(), 2u);
    EXPECT_TRUE(list[0].inputModes[1].interlaced);
    EXPECT_DOUBLE_EQ(list[0].inputModes[1].fps, 25);
    EXPECT_TRUE(list[3].inputModes.empty() && list[3].outputModes.empty()) << "neither capture nor playback";
    EXPECT_TRUE(list[4].canCapture && list[4].inputModes.empty()) << "a failed mode iterator keeps the device";
    EXPECT_EQ(list[0].label, "Cam (card 1)");

    const auto found = offGui([&] { return registry.findDevice("name:Cam#2"); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->key, "name:Cam#2");
    EXPECT_TRUE(found->device) << "a copy holds its own driver reference";
}

// The order of the attempts decides the results. "name:Cam#3" matches no key, so its name part
// "Cam" gives the first Cam, index 0. "Cam 2" is no display name, so the number is dropped and
// "Cam" gives 0 again. "Studio 4" is a full display name and matches before a number is dropped,
// while "Studio" alone matches nothing.
TEST(DeviceLookup, ByKeyThenNameThenNameWithoutNumber)
{
    std::vector<DeviceInfo> devices(3);
    devices[0].key = "name:Cam#1";
    devices[0].displayName = "Cam";
    devices[1].key = "name:Cam#2";
    devices[1].displayName = "Cam";
    devices[2].key = "pid:9";
    devices[2].displayName = "Studio 4";
    const struct {
        const char* key;
        int found;  // index, -1 none
    } cases[] = {
        {"name:Cam#2", 1}, {"name:Cam#3", 0}, {"pid:9", 2},       {"Cam", 0},   {"Cam 2", 0},
        {"Studio 4", 2},   {"Studio", -1},    {"Nothing 12", -1}, {"Nothing", -1}, {"name:Studio 4#5", 2},
    };
    for (const auto& c : cases) {
        const DeviceInfo* found = lookupDevice(devices, QString::fromUtf8(c.key));
        // The result points into `devices`, so subtracting data() gives the index. Such a pointer
        // is good only while the vector is left unchanged.
        EXPECT_EQ(found ? int(found - devices.data()) : -1, c.found) << c.key;
    }
}

// The generation tells whether the registry went back to the driver. It stays at 1 through the
// repeated list, the availability, the version and the eager start, and goes to 2 only with
// devices(true).
TEST_F(DeviceRegistryWaits, LaterAnswersNeitherWaitNorEnumerate)
{
    install({{"devices", json::array({camera("Cam")})}});
    DeviceRegistry registry(options());
    EXPECT_FALSE(registry.state().started) << "nothing happens before a caller asks";
    EXPECT_EQ(offGui([&] { return registry.devices(false); }).size(), 1u);
    EXPECT_EQ(registry.state().generation, 1);
    EXPECT_EQ(offGui([&] { return registry.devices(false); }).size(), 1u);
    EXPECT_TRUE(offGui([&] { return registry.isAvailable(); }));
    EXPECT_EQ(offGui([&] { return registry.driverVersion(); }), "12.4.1");
    EXPECT_EQ(registry.state().generation, 1) << "no second enumeration";
    registry.requestStart();
    EXPECT_FALSE(registry.state().requestPending) << "the eager start only starts the first";
    // This caller waits for the new list, so the generation can be checked right after it without
    // waiting for a notice.
    EXPECT_EQ(offGui([&] { return registry.devices(true); }).size(), 1u);
    EXPECT_EQ(registry.state().generation, 2) << "a refresh enumerates again";
}

TEST_F(DeviceRegistryWaits, HangInFirstEnumeration)
{
    install({{"driver", {{"hang", "enumeration"}}}, {"devices", json::array({camera("Cam")})}});
    DeviceRegistry registry(options(1500));
    const auto first = Clock::now();
    EXPECT_TRUE(offGui([&] { return registry.devices(false); }).empty());
    // 100 ms of slack below the wait of 1500.
    EXPECT_GE(msSince(first), 1400) << "the first caller waits for the enumeration";
    EXPECT_TRUE(registry.state().hung);
    EXPECT_FALSE(registry.driverResponsive());
    const auto later = Clock::now();
    EXPECT_FALSE(offGui([&] { return registry.findDevice("Cam"); }));
    EXPECT_EQ(offGui([&] { return registry.driverStatusText(); }),
              "The Blackmagic Desktop Video driver is not responding. Restart the computer (restarting Kavren does not "
              "help).");
    // Two calls are timed together. If even one of them waited its 1500 ms, the total would be far
    // above 700.
    EXPECT_LT(msSince(later), 700) << "later callers see the driver stalled and do not wait";

    sim::releaseHangs();  // the driver answers after all: the request completes and is forgiven
    // The hung request was not published before, so the first notice is the one that follows the
    // release. Asking for the list without waiting for it could still meet the stalled state.
    ASSERT_TRUE(published.waitFor(1));
    EXPECT_TRUE(registry.driverResponsive());
    EXPECT_EQ(offGui([&] { return registry.devices(false); }).size(), 1u);
}

TEST_F(DeviceRegistryWaits, SlowFirstEnumerationIsHungUntilItCompletes)
{
    install({{"devices", json::array({camera("Cam")})}});
    HeldProbe held;
    // No caller waits in this test. The short wait is there for the stall limit derived from it,
    // 299 ms, which the loop below watches run out.
    DeviceRegistry::Options o = options(300);
    o.probe = held.probe();
    DeviceRegistry registry(std::move(o));
    registry.requestStart();
    registry.requestStart();
    EXPECT_TRUE(registry.driverResponsive()) << "busy, not yet stalled";
    const auto start = Clock::now();
    while (registry.driverResponsive() && msSince(start) < 10000)
        std::this_thread::yield();
    EXPECT_FALSE(registry.driverResponsive()) << "busy past the stall limit";
    // The clock starts after the request was made, so the time measured here can be a little
    // shorter than the 299 ms limit.
    EXPECT_GE(msSince(start), 250);
    held.release.set_value(true);
    ASSERT_TRUE(published.waitFor(1));
    EXPECT_TRUE(registry.driverResponsive());
    EXPECT_EQ(registry.state().generation, 1) << "one request served both eager starts";
}

// A probe that gives false still ends in a published state: enumerated, hung, not available and
// without keys. The generation therefore counts published results and reaches 2 here, although the
// driver was not enumerated once.
TEST_F(DeviceRegistryWaits, FailedProbeTurnsDeckLinkOff)
{
    install({{"devices", json::array({camera("Cam")})}});
    DeviceRegistry::Options o = options();
    o.probe = [] { return false; };
    DeviceRegistry registry(std::move(o));
    EXPECT_TRUE(offGui([&] { return registry.devices(false); }).empty());
    EXPECT_TRUE(offGui([&] { return registry.devices(true); }).empty()) << "a hung driver is not waited for";
    // The second call returned without waiting, so its request may still be running. The state is
    // final only after both notices.
    ASSERT_TRUE(published.waitFor(2));
    const DeviceRegistry::State state = registry.state();
    EXPECT_TRUE(state.hung && state.enumerated && !state.available);
    EXPECT_EQ(state.generation, 2);
    EXPECT_TRUE(state.keys.empty()) << "no enumeration in this process";
}

// The GUI thread asks and is answered at once; the notice of the published
// list is an event it handles later.
TEST_F(DeviceRegistryWaits, GuiThreadNeverWaits)
{
    install({{"devices", json::array({camera("Cam")})}});
    HeldProbe held;
    QObject context;
    bool noticed = false;
    DeviceRegistry::Options o = options(5000);
    o.probe = held.probe();
    // The id is taken here, on the test's thread, which thereby plays the GUI thread. The
    // comparison runs later on whichever thread asks.
    o.callerMayWait = [gui = std::this_thread::get_id()] { return std::this_thread::get_id() != gui; };
    // Called on the device thread, it only posts an event to `context`, which lives on the test's
    // thread. `noticed` is thus written and read on one thread and needs no lock. Both are
    // declared before the registry and outlive it.
    o.onPublished = [&] { QMetaObject::invokeMethod(&context, [&] { noticed = true; }, Qt::QueuedConnection); };
    DeviceRegistry registry(std::move(o));

    const auto start = Clock::now();
    EXPECT_TRUE(registry.devices(false).empty());
    EXPECT_FALSE(registry.findDevice("Cam"));
    EXPECT_FALSE(registry.isAvailable());
    EXPECT_EQ(registry.driverStatusText(), "") << "nothing to say before the first list";
    // With the probe held, a call that did wait would take up to the 5000 ms set above, so the
    // bound tells the two apart clearly.
    EXPECT_LT(msSince(start), 1000) << "no answer waited for the device thread";
    EXPECT_EQ(registry.state().generation, 0);
    const DeviceRegistry::State asked = registry.state();
    // Either is right: the device thread may or may not have taken up the request by now.
    EXPECT_TRUE(asked.requestPending || asked.busy) << "an enumeration is asked for";

    held.release.set_value(true);
    const auto released = Clock::now();
    // The notice is a queued event and runs only while this thread processes events, so blocking
    // on a lock here would keep it from arriving.
    while (!noticed && msSince(released) < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(noticed);
    EXPECT_EQ(registry.devices(false).size(), 1u);
    EXPECT_TRUE(registry.isAvailable());
}

// A describe function that counts its reads and can hold the device thread
// inside one, as a driver that stops answering does.
struct Describer {
    std::mutex mutex;
    std::condition_variable changed;
    // Counts single devices, not rounds: with two cameras the first round takes 1 and 2, the next
    // 3 and 4. A higher number for the same device therefore proves a newer read.
    int reads = 0;
    bool holding = false;
    bool inside = false;

    std::function<DocumentCopy(const DeviceInfo&)> describe()
    {
        return [this](const DeviceInfo& device) {
            std::unique_lock lock(mutex);
            const int read = ++reads;
            inside = true;
            changed.notify_all();
            // The wait gives up the mutex while held, which lets hold() and waitInside() take it.
            // When nothing is held it returns without unlocking, and `inside` goes true and false
            // again unseen, so waitInside() makes sense only after hold(true).
            changed.wait(lock, [&] { return !holding; });
            inside = false;
            DocumentCopy copy;
            copy.status = std::make_shared<const json>(json{{"id", device.key.toStdString()}, {"read", read}});
            copy.description = copy.status;
            return copy;
        };
    }
    void hold(bool on)
    {
        std::lock_guard lock(mutex);
        holding = on;
        changed.notify_all();
    }
    bool waitInside()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return inside; });
    }
};

// Gives 0 for no copy or a copy without status. Reads count from 1, so 0 cannot be mistaken for a
// real one.
int readOf(const std::optional<DocumentCopy>& copy) { return copy && copy->status ? copy->status->value("read", 0) : 0; }

const char* const kNotResponding =
    "The Blackmagic Desktop Video driver is not responding. Restart the computer (restarting Kavren does not help).";

class RegistryDocuments : public DeviceRegistryWaits {
protected:
    // The thread that builds these options counts as the GUI thread: direct calls in the tests do
    // not wait, calls through offGui may. The spacing of 0 lets documents be read again right
    // after the list.
    DeviceRegistry::Options documentOptions(int waitMs = 1500)
    {
        DeviceRegistry::Options o = options(waitMs);
        o.describe = describer.describe();
        o.onDocuments = documentsRead.notice();
        o.documentSpacingMs = 0;
        o.callerMayWait = [gui = std::this_thread::get_id()] { return std::this_thread::get_id() != gui; };
        return o;
    }
    void TearDown() override
    {
        describer.hold(false);
        DeviceRegistryWaits::TearDown();
    }
    // The registry's callbacks hold pointers to these two, so they belong to the fixture and not
    // to the scope of a registry.
    Describer describer;
    Published documentsRead;
};

TEST_F(RegistryDocuments, ReadWithTheListAndAgainWhenAsked)
{
    install({{"devices", json::array({camera("Cam"), camera("Cam")})}});
    DeviceRegistry registry(documentOptions());
    // A request made before there is a list is dropped, not kept for later: neither the device
    // thread's work nor a pending read results from it.
    registry.requestDocuments();
    EXPECT_FALSE(registry.state().started || registry.state().documentsPending) << "nothing before the first list";

    ASSERT_EQ(offGui([&] { return registry.devices(false); }).size(), 2u);
    const std::optional<DocumentCopy> first = registry.documents("name:Cam#2");
    ASSERT_TRUE(first) << "the documents come with the list";
    EXPECT_EQ(first->status->value("id", ""), "name:Cam#2");
    EXPECT_LT(first->ageMs, 1000);
    EXPECT_TRUE(registry.documents("Cam")) << "found by the list's lookup";
    EXPECT_FALSE(registry.documents("Nope"));
    EXPECT_EQ(registry.state().documentReads, 1);

    registry.requestDocuments();
    registry.requestDocuments();
    // The total of 2 takes the read that came with the list as the first, so this waits for one
    // read asked for above.
    ASSERT_TRUE(documentsRead.waitFor(2));
    EXPECT_GT(readOf(registry.documents("name:Cam#2")), readOf(first)) << "read again";
    const DeviceRegistry::State state = registry.state();
    // Not exactly 2: the device thread may have begun the first request before the second is made,
    // which then counts as a new one. One read with the list and two more make 3.
    EXPECT_LE(state.documentReads, 3) << "a request while one is pending adds none";
    EXPECT_EQ(state.generation, 1) << "a read of the documents is no new list";
}

// The driver stops answering while the device thread reads the documents:
// the GUI thread keeps its answers and the last copy, the driver counts as
// stalled like any other request, and all is well once the read returns.
TEST_F(RegistryDocuments, AHangingReadKeepsTheLastCopyAndNeverHoldsTheGuiThread)
{
    install({{"devices", json::array({camera("Cam")})}});
    DeviceRegistry registry(documentOptions(600));
    ASSERT_EQ(offGui([&] { return registry.devices(false); }).size(), 1u);
    const int before = readOf(registry.documents("Cam"));

    describer.hold(true);
    registry.requestDocuments();
    // Without this the checks below could run before the device thread has entered the read and
    // would prove nothing about a busy driver.
    ASSERT_TRUE(describer.waitInside());
    EXPECT_GT(registry.busy().untilStalledMs, 0);
    const auto start = Clock::now();
    EXPECT_EQ(registry.devices(true).size(), 1u) << "a rescan asks and answers at once";
    EXPECT_TRUE(registry.findDevice("Cam"));
    EXPECT_EQ(readOf(registry.documents("Cam")), before) << "the last copy";
    EXPECT_EQ(registry.driverStatusText(), "");
    // Half of the 600 ms wait, and early enough that the stall limit of 599 ms has not passed,
    // which is why the status text above is still empty.
    EXPECT_LT(msSince(start), 300) << "no answer waited for the device thread";

    while (registry.driverResponsive() && msSince(start) < 10000)
        std::this_thread::yield();
    EXPECT_FALSE(registry.driverResponsive()) << "a read that hangs stalls the driver";
    EXPECT_EQ(registry.busy().untilStalledMs, 0);
    EXPECT_TRUE(registry.busyInDriver()) << "the exit guard would end the process";
    EXPECT_EQ(registry.driverStatusText(), kNotResponding);
    const std::optional<DocumentCopy> stale = registry.documents("Cam");
    ASSERT_TRUE(stale);
    EXPECT_EQ(readOf(stale), before);
    // The copy was made before the hang and the read has been held past 599 ms, so its age is at
    // least that. The bound leaves some slack.
    EXPECT_GE(stale->ageMs, 550) << "handed out with its age";

    describer.hold(false);
    // The first notice was the list at the start. The rescan had to queue behind the held read on
    // the same device thread, and it reads the documents anew, hence the higher number below.
    ASSERT_TRUE(published.waitFor(2)) << "the rescan asked meanwhile is served after the read";
    EXPECT_TRUE(registry.driverResponsive());
    EXPECT_GT(readOf(registry.documents("Cam")), before);
    EXPECT_EQ(registry.driverStatusText(), "");
}

// The rig's driver hangs in its first status read, inside the documents of
// the first list: no list is published until it answers, nobody on the GUI
// thread waits, a caller that may wait gives up and marks the driver hung.
TEST_F(RegistryDocuments, ADriverHangingInItsStatusReads)
{
    json cam = camera("Cam", {{"status", {{"dtmp", 45}}}});
    install({{"driver", {{"hang", "status"}}}, {"devices", json::array({cam})}});
    DeviceRegistry::Options o = documentOptions(600);
    // Replaces the counting describer with the real reader, so that the hang happens in the
    // simulated driver's own status call.
    o.describe = readDocuments;
    DeviceRegistry registry(std::move(o));
    const auto start = Clock::now();
    EXPECT_TRUE(registry.devices(false).empty());
    EXPECT_LT(msSince(start), 300);
    // The request from the GUI thread's call above is still running. This caller waits on it for
    // up to 600 ms and leaves with an empty list.
    EXPECT_TRUE(offGui([&] { return registry.devices(false); }).empty());
    EXPECT_FALSE(registry.driverResponsive());
    EXPECT_EQ(registry.driverStatusText(), kNotResponding);

    sim::releaseHangs();
    ASSERT_TRUE(published.waitFor(1));
    EXPECT_TRUE(registry.driverResponsive()) << "forgiven once the read returns";
    const std::optional<DocumentCopy> copy = registry.documents("Cam");
    ASSERT_TRUE(copy && copy->status && copy->description);
    // The rig's "dtmp" value of 45 comes out under "temperature".
    EXPECT_EQ(copy->status->value("temperature", 0), 45);
    EXPECT_TRUE(copy->description->contains("attributes"));
}

}  // namespace
}  // namespace kvn::decklink::test
