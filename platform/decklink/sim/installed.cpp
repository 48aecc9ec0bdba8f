/*
 * Holds the simulated rig in use and gives out its devices, its shared capture epoch and its
 * deliberate hangs. currentRig() prefers a rig installed by a test over the one named in the
 * environment. Installing parses first, then takes the old rig down and puts the new one in its
 * place. Taking a rig down releases hanging calls before it stops the devices, and is done without
 * the global lock.
 */
#include "platform/decklink/sim/installed.h"

#include "platform/decklink/sim/clock.h"
#include "platform/decklink/sim/control.h"
#include "platform/decklink/sim/device_state.h"
#include "platform/decklink/sim/input_port.h"
#include "platform/decklink/sim/object.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kvn::decklink::sim {

namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<Installed> installed;  // by a test in this process
    bool environmentRead = false;
    std::shared_ptr<Installed> environment;  // from KVN_DECKLINK_SIM
};

Current& current()
{
    static Current* c = new Current;  // driver threads may ask for it at exit
    return *c;
}

// A program on the rig of KVN_DECKLINK_SIM says at its end which frames it never let go of.
void reportFramesAtExit()
{
    const std::string report = frameLeakReport();
    if (!report.empty())
        std::fprintf(stderr, "DeckLink: the simulated driver at exit: %s\n", report.c_str());
}

}  // namespace

Installed::Installed(Rig rig) : rig_(std::move(rig))
{
    // One feed joins the output of a device to the input of the device it names: if A loops to B,
    // out[A] and in[B] are the same object. The rest stay null. All feeds are made before the
    // first device, as the target may stand on either side in the list.
    std::vector<std::shared_ptr<LoopFeed>> in(rig_.devices.size()), out(rig_.devices.size());
    for (std::size_t d = 0; d < rig_.devices.size(); ++d) {
        if (rig_.devices[d].loopTo.empty())
            continue;
        for (std::size_t t = 0; t < rig_.devices.size(); ++t) {
            if (rig_.devices[t].name == rig_.devices[d].loopTo)
                in[t] = out[d] = std::make_shared<LoopFeed>();
        }
    }
    for (std::size_t d = 0; d < rig_.devices.size(); ++d)
        devices_.push_back(std::make_shared<DeviceState>(rig_.devices[d], *this, in[d], out[d]));
}

Installed::~Installed() { shutDown(); }

// The first start on the rig sets the epoch and later ones get the same value, so all ports count
// frames on one grid.
std::int64_t Installed::startEpoch(std::int64_t nowUs)
{
    std::lock_guard lock(mutex_);
    if (!epoch_)
        epoch_ = nowUs;
    return *epoch_;
}

std::optional<std::int64_t> Installed::epoch()
{
    std::lock_guard lock(mutex_);
    return epoch_;
}

namespace {

bool holdsText(const std::string& path)
{
    std::error_code error;
    // For a missing file file_size() returns the largest value, not zero, so the error has to be
    // checked as well.
    return std::filesystem::file_size(path, error) > 0 && !error;
}

}  // namespace

void Installed::hangIn(Hang kind)
{
    // Only the kind of call the rig names hangs; others return at once.
    if (rig_.driver.hang != kind)
        return;
    const std::string& gate = rig_.driver.hangWhile;
    std::unique_lock lock(mutex_);
    if (gate.empty()) {
        released_.wait(lock, [&] { return hangsReleased_; });
        return;
    }
    // The test fills and empties the file; the call looks again every 20 ms.
    while (!hangsReleased_ && holdsText(gate))
        released_.wait_for(lock, std::chrono::milliseconds(20));
}

void Installed::releaseHangs()
{
    {
        std::lock_guard lock(mutex_);
        // Never set back: once released, later calls on this rig do not hang either.
        hangsReleased_ = true;
    }
    released_.notify_all();
}

void Installed::shutDown()
{
    // Comes first because stopping a device may join a thread whose callback sits in hangIn().
    // Runs a second time from the destructor after uninstall().
    releaseHangs();
    for (const auto& device : devices_)
        device->shutDown();
}

std::shared_ptr<Installed> currentRig()
{
    Current& c = current();
    std::lock_guard lock(c.mutex);
    if (c.installed)
        return c.installed;
    if (!c.environmentRead) {
        // Set before loading, so a refused rig is not tried again and the result stays null.
        c.environmentRead = true;
        const char* path = std::getenv("KVN_DECKLINK_SIM");
        if (path && *path) {
            Rig rig;
            std::string error;
            if (loadRig(path, &rig, &error)) {
                c.environment = std::make_shared<Installed>(std::move(rig));
                std::atexit(reportFramesAtExit);
            } else
                qWarning("DeckLink: the simulated driver's rig is refused: %s", error.c_str());
        }
    }
    return c.environment;
}

namespace {

void installRig(Rig rig)
{
    // The old rig's threads have ended before the new rig can be seen. Its leak report is dropped
    // here.
    uninstall();
    Current& c = current();
    std::lock_guard lock(c.mutex);
    c.installed = std::make_shared<Installed>(std::move(rig));
}

}  // namespace

bool install(const std::string& rigJson, const std::string& folder, std::string* error)
{
    Rig rig;
    // A rig that fails to parse leaves the installed one as it was.
    if (!parseRig(rigJson, folder, &rig, error))
        return false;
    installRig(std::move(rig));
    return true;
}

bool installFile(const std::string& path, std::string* error)
{
    Rig rig;
    if (!loadRig(path, &rig, error))
        return false;
    installRig(std::move(rig));
    return true;
}

std::string uninstall()
{
    std::shared_ptr<Installed> gone;
    {
        Current& c = current();
        std::lock_guard lock(c.mutex);
        // Taken out under the lock but shut down outside it: stopping waits for callbacks, and one
        // that calls currentRig() needs this lock. The environment's rig is not touched.
        gone = std::move(c.installed);
    }
    if (gone)
        gone->shutDown();
    // The rig is let go before the report, so that objects only it kept alive are gone by then.
    gone.reset();
    return leakReport();
}

void releaseHangs()
{
    if (const auto rig = currentRig())
        rig->releaseHangs();
}

void useManualClock(std::int64_t startUs) { Clock::instance().useManual(startUs); }
void useRealClock() { Clock::instance().useReal(); }
void advanceUs(std::int64_t us) { Clock::instance().advance(us); }
std::int64_t nowUs() { return Clock::instance().nowUs(); }

// Zero also stands for no rig or an unknown name, so a misspelt device looks like one without
// drops.
int droppedCaptureFrames(const std::string& deviceName)
{
    const auto rig = currentRig();
    if (!rig)
        return 0;
    for (const auto& device : rig->devices()) {
        if (device->card().name == deviceName)
            return device->input().dropped();
    }
    return 0;
}

}  // namespace kvn::decklink::sim
