/*
 * Simulates a camera's timecode by pushing made-up input frames through the same ingest call for
 * as long as a request asks. Each key owns one Feed, held by the map, and one QTimer that calls
 * its tick. The tick works out from the steady clock how many frames are due and delivers them. A
 * feed that runs out stops its timer but stays in the map until its key is used again or vanishes
 * from the show. The timer callback holds a bare pointer to its Feed, so a timer must be stopped
 * before its Feed is erased.
 */
#include "devices/sdi/data/timecode_feed.h"
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/timecode.h"
#include "model/store.h"
#include "model/json.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace kvn::sdi {

struct TimecodeFeed::Feed {
    std::string key;
    double fps = 25;
    int rate = 25;
    std::int64_t counter = 0;
    bool run = true;
    bool recording = false;
    double startMs = 0;
    double endMs = 0;
    // Counts frames handed over, while counter is the timecode position; the two part when run is
    // false.
    std::int64_t delivered = 0;
    // The timer is a child of the owner and may be deleted with it; the QPointer then turns null,
    // which the code using it checks.
    QPointer<QTimer> timer;

    // A tick that comes late (a busy GUI thread) delivers the frames that
    // fell due meanwhile, as a card hands over what it queued: the fed
    // timecode keeps the camera's pace on the steady clock, a second's
    // worth at most a tick.
    void tick()
    {
        const double now = steadyNowMs();
        if (now > endMs) {
            if (timer)
                timer->stop();  // the feed stays remembered until the next call for its key
            return;
        }
        // The first frame is due at once, hence the + 1: at 25 fps and 100 ms it is 2 + 1 = 3.
        const auto due = std::int64_t((now - startMs) * fps / 1000.0) + 1;
        // Bounds the catch-up. After a stall of two seconds at 25 fps about 51 frames are due;
        // this tick delivers 25 and later ones the rest. The do loop delivers at least one frame
        // even when a tick comes early.
        int left = std::max(1, rate);
        do
            deliver();
        while (delivered < due && --left > 0);
    }

    void deliver()
    {
        ++delivered;
        // Always counted without drop frame, whatever the fps.
        const Timecode tc = framesToTimecode(counter, rate, false);
        InputFrameData frame;
        InputTimecode entry;
        entry.format = "RP188 VITC1";
        entry.hours = tc.hours;
        entry.minutes = tc.minutes;
        entry.seconds = tc.seconds;
        entry.frames = tc.frames;
        entry.recordingTriggered = recording;
        frame.timecodes.push_back(std::move(entry));
        RecordHooks().ingestInputFrame(key, std::move(frame), fps);
        // With run false the same timecode is repeated, yet frames keep arriving, so the input
        // still looks live.
        if (run)
            ++counter;
    }
};

TimecodeFeed::TimecodeFeed(QObject* owner) : owner_(owner) {}

TimecodeFeed::~TimecodeFeed()
{
    // data() is null when the owner has already deleted the timer, and deleting null does nothing.
    for (auto& [key, feed] : feeds_)
        delete feed->timer.data();
}

void TimecodeFeed::stop(const std::string& key)
{
    const auto it = feeds_.find(key);
    if (it == feeds_.end())
        return;
    if (QTimer* timer = it->second->timer) {
        timer->stop();
        // Stopping first keeps further timeouts from reaching the Feed erased below; the timer
        // object itself goes later, from the event loop.
        timer->deleteLater();
    }
    feeds_.erase(it);
}

std::string TimecodeFeed::run(const std::string& argument)
{
    const Json arg = tryParseJson(argument);
    if (!arg.is_object())
        return "bad json";
    const std::string key = arg.value("key", std::string());
    if (key.empty())
        return "no key";
    // The key's old feed ends before the remaining members are checked, so a request answered with
    // "bad fps" or "bad timecode" still stops it.
    stop(key);
    const std::int64_t ms = arg.value("ms", std::int64_t(5000));
    if (ms <= 0)
        return "stopped";
    const double fps = arg.value("fps", 25.0);
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(fps > 0) || !std::isfinite(fps))
        return "bad fps";  // the timer's interval divides by it
    const Timecode start = parseTimecode(arg.value("tc", std::string("10:00:00:00")));
    if (!start.valid)
        return "bad timecode";

    auto feed = std::make_shared<Feed>();
    feed->key = key;
    feed->fps = fps;
    feed->rate = nominalRate(fps);
    feed->counter = start.timecodeToFrames(feed->rate);
    feed->run = arg.value("run", true);
    feed->recording = arg.value("recording", false);
    feed->startMs = steadyNowMs();
    feed->endMs = feed->startMs + double(ms);
    auto* timer = new QTimer(owner_);
    feed->timer = timer;
    QObject::connect(timer, &QTimer::timeout, timer, [feed = feed.get()] { feed->tick(); });
    timer->setTimerType(Qt::PreciseTimer);
    // Whole milliseconds: 29.97 fps gives 33.37, so 33. The rounding does not build up, since tick
    // counts from startMs. Very high rates are held at 1 ms.
    timer->start(std::max(1, int(std::lround(1000.0 / fps))));
    feeds_[key] = std::move(feed);
    return "feeding";
}

bool TimecodeFeed::feeding(const std::string& key) const
{
    const auto it = feeds_.find(key);
    return it != feeds_.end() && it->second->timer && it->second->timer->isActive();
}

void TimecodeFeed::stopVanished(const Store& store)
{
    // Keys are gathered first because stop erases from the map this loop is walking.
    std::vector<std::string> vanished;
    for (const auto& [key, feed] : feeds_)
        if (!store.inputByKey(key))
            vanished.push_back(key);
    for (const std::string& key : vanished)
        stop(key);
}

TimecodeFeed& processTimecodeFeed(QObject* owner)
{
    // Built on the first call only; the owner given by later calls is ignored, which is why the
    // hook can pass nullptr once the module has started.
    static TimecodeFeed feed(owner);
    return feed;
}

std::string timecodeFeed(const std::string& argument) { return processTimecodeFeed(nullptr).run(argument); }

}  // namespace kvn::sdi
