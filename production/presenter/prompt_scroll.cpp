// The scroll position from its anchor, the operations that start, stop and
// move it, the carry-over to a new layout, and writing the position back.
#include "production/presenter/prompt_scroll.h"

#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/score_clocks.h"
#include "sources/generated/params.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvn::presenter {

namespace {

// Keeps a scroll record for each prompter key and computes positions from it on demand. Before a
// change of speed or layout takes effect, the distance scrolled so far is folded into `pos` and
// the anchor moved to now, so the text does not jump. Pausing, going to the top and jumps change
// the record under its mutex, release it, and then write the position to the store with a raised
// revision. The sync works the other way: it compares revision, layout key and speed with the
// stored parameters and takes over what differs.
constexpr double kMaxSpeed = 600;

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
double clampLine(double line, double maxLines) { return std::clamp(line, 0.0, std::max(maxLines, 0.0)); }

// Wraps instead of overflowing. Revisions are compared for inequality, not order, so the wrap to 0
// still reads as a new position.
int nextPosRev(int rev) { return rev == INT_MAX ? 0 : rev + 1; }

// The new position of one that was `c` in the old spans: the same fraction
// of the same paragraph, else the same distance from the end, else as it was.
double carriedOver(double c, const PromptRt& rt, const PLayout& layout)
{
    const std::vector<ParagraphSpan>& old = rt.paragraphs;
    std::ptrdiff_t i = -1;
    for (std::size_t k = 0; k < old.size(); ++k)
        if (old[k].first <= c + 1e-9)
            i = std::ptrdiff_t(k);
    if (i >= 0 && c < old[std::size_t(i)].first + old[std::size_t(i)].count) {
        const ParagraphSpan& from = old[std::size_t(i)];
        // A script that lost paragraphs falls back to its last one. The new layout must have at
        // least one paragraph, which syncPromptRt checks before calling.
        const std::size_t j = std::min(std::size_t(i), layout.paragraphs.size() - 1);
        const ParagraphSpan& to = layout.paragraphs[j];
        return to.first + (c - from.first) / std::max(from.count, 1) * to.count;
    }
    // The initial maxLines of 1e9 means that no layout is known yet, so there is no end to measure
    // from. Otherwise 98 of 100 lines becomes 78 of 80.
    if (rt.maxLines < 1e8)
        return layout.maxLine - std::max(rt.maxLines - c, 0.0);
    return c;
}

}  // namespace

// Speed is in lines per minute and time in milliseconds, hence 60000: from pos 10 at speed 60, 30
// seconds later gives 10 + 30000 * 60 / 60000 = 40. During a countdown the later of the two start
// instants holds the position still.
double PromptRt::positionAt(double t) const
{
    if (!playing)
        return pos;
    const double start = std::max(anchor, countdownEnd);
    if (t <= start)
        return pos;
    return clampLine(pos + (t - start) * speed / 60000, maxLines);
}

Prompters::Prompters(Store& store, QObject* parent) : QObject(parent), store_(store)
{
}

Prompters::~Prompters() = default;

PrompterParams Prompters::paramsFor(const std::string& key) const { return prompterParamsFor(store_, key); }

std::shared_ptr<const PLayout> Prompters::layoutFor(const std::string& key) const
{
    return prompterLayout(paramsFor(key), gen::defaultSize(store_));
}

// A new record takes the stored position as already applied but leaves layoutKey empty, so the
// first sync adopts the layout without carrying anything over.
std::shared_ptr<PromptRt> Prompters::promptRtFor(const std::string& key)
{
    auto& record = records_[key];
    if (!record) {
        record = std::make_shared<PromptRt>();
        const PrompterParams params = paramsFor(key);
        std::lock_guard lock(record->mutex);
        record->appliedRev = params.posRev;
        record->pos = params.pos;
        record->speed = std::clamp(params.speed, -kMaxSpeed, kMaxSpeed);
        record->anchor = nowMs();
    }
    return record;
}

void Prompters::syncPromptRt(const std::string& key, const PrompterParams& params)
{
    const auto layout = prompterLayout(params, gen::defaultSize(store_));  // before the lock: it may be built
    const auto rt = promptRtFor(key);
    const double now = nowMs();
    std::lock_guard lock(rt->mutex);
    bool jumped = false;
    // A changed revision means the stored position was written by something other than this
    // record, so it replaces the running one and scrolling goes on from there.
    if (params.posRev != rt->appliedRev) {
        rt->appliedRev = params.posRev;
        rt->pos = params.pos;
        rt->anchor = now;
        jumped = true;
    }
    if (layout->key != rt->layoutKey) {
        // Skipped after a jump, because the position just taken over is already meant for the new
        // layout.
        if (!jumped && !rt->layoutKey.empty() && !rt->paragraphs.empty() && !layout->paragraphs.empty()) {
            // Reads the old paragraphs, speed and maxLines, so it must run before those fields are
            // replaced below.
            rt->pos = clampLine(carriedOver(rt->positionAt(now), *rt, *layout), layout->maxLine);
            if (!(rt->playing && now < rt->countdownEnd))
                rt->anchor = now;
        }
        rt->layoutKey = layout->key;
        rt->paragraphs = layout->paragraphs;
    }
    rt->maxLines = layout->maxLine;
    const double speed = std::clamp(params.speed, -kMaxSpeed, kMaxSpeed);
    // Without the fold, the new speed would apply to the time already passed: from pos 10, after
    // 30 seconds at 60, a change to 120 would show 70 instead of 40. While a countdown runs
    // nothing has scrolled, so there is nothing to fold.
    if (std::fabs(speed - rt->speed) > 1e-9) {
        if (now > rt->countdownEnd) {
            rt->pos = rt->positionAt(now);
            rt->anchor = now;
        }
        rt->speed = speed;
    }
}

// One instant and one lock for the four values, so they agree with each other.
PromptNow Prompters::now(const std::string& key)
{
    const auto rt = promptRtFor(key);
    const double t = nowMs();
    std::lock_guard lock(rt->mutex);
    return {.pos = rt->positionAt(t),
            .playing = rt->playing,
            .speed = rt->speed,
            .countdownMs = rt->playing && t < rt->countdownEnd ? rt->countdownEnd - t : 0};
}

double Prompters::position(const std::string& key) { return now(key).pos; }

void Prompters::play(const std::string& key)
{
    const double maxLine = layoutFor(key)->maxLine;
    const int countdown = paramsFor(key).countdown;
    const auto rt = promptRtFor(key);
    std::lock_guard lock(rt->mutex);
    rt->maxLines = maxLine;
    // A second play leaves a running scroll or countdown alone.
    if (rt->playing)
        return;
    const double now = nowMs();
    // Runs before the countdown test, so replaying from the end also gets the countdown. A
    // negative speed keeps its place, as it has the script still ahead of it.
    if (rt->speed >= 0 && rt->pos >= rt->maxLines - 0.01)
        rt->pos = 0;
    rt->countdownEnd = 0;
    if (rt->pos <= 0.001 && countdown > 0 && rt->speed > 0)
        rt->countdownEnd = now + double(countdown) * 1000.0;
    rt->playing = true;
    rt->anchor = now;
}

void Prompters::pause(const std::string& key)
{
    const auto rt = promptRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        if (!rt->playing)
            return;
        const double now = nowMs();
        // Must come before `playing` is cleared, since positionAt returns the old `pos` for a
        // stopped record.
        rt->pos = rt->positionAt(now);
        rt->anchor = now;
        rt->playing = false;
        rt->countdownEnd = 0;
    }
    // Outside the lock: persistPos takes the same mutex again, and std::mutex is not recursive, so
    // calling it inside would deadlock.
    persistPos(key);
}

void Prompters::top(const std::string& key)
{
    const auto rt = promptRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        rt->playing = false;
        rt->countdownEnd = 0;
        rt->pos = 0;
        rt->anchor = nowMs();
    }
    persistPos(key);
}

void Prompters::goTo(const std::string& key, double line)
{
    const double maxLine = layoutFor(key)->maxLine;
    const auto rt = promptRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        rt->maxLines = maxLine;
        // A clamp would let NaN through, so non-finite values go to the top.
        rt->pos = std::isfinite(line) ? clampLine(line, maxLine) : 0;
        rt->anchor = nowMs();
        rt->countdownEnd = 0;
    }
    persistPos(key);
}

void Prompters::section(const std::string& key, int direction)
{
    const auto layout = layoutFor(key);
    const double p = position(key);
    double target = 0;
    if (direction <= 0) {
        // No break, so the last start more than half a line above wins. With starts 0, 12 and 30,
        // position 20 goes to 12, but 12.3 goes to 0 and not back to the heading just reached.
        // Direction 0 counts as previous.
        for (const int start : layout->sectionStarts)
            if (start < p - 0.5)
                target = start;
    } else {
        // Past the last section, "next" goes to the end of the script.
        target = layout->maxLine;
        for (const int start : layout->sectionStarts)
            if (start > p + 0.5) {
                target = start;
                break;
            }
    }
    goTo(key, target);
}

void Prompters::speed(const std::string& key, double linesPerMinute)
{
    const double value = std::isfinite(linesPerMinute) ? std::clamp(linesPerMinute, -kMaxSpeed, kMaxSpeed) : 0;
    const auto rt = promptRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        const double now = nowMs();
        // Folds the distance covered at the old speed first, as syncPromptRt does.
        if (now > rt->countdownEnd) {
            rt->pos = rt->positionAt(now);
            rt->anchor = now;
        }
        rt->speed = value;
    }
    editPrompter(key, [value](PrompterParams& p) { p.speed = value; }, true);
}

void Prompters::persistPos(const std::string& key)
{
    // Kept to a thousandth of a line: 12.34567 is stored as 12.346.
    const double p = std::round(position(key) * 1000) / 1000;
    int rev = 0;
    editPrompter(key,
                 [&](PrompterParams& params) {
                     params.pos = p;
                     params.posRev = nextPosRev(params.posRev);
                     rev = params.posRev;
                 },
                 false);
    {
        const auto rt = promptRtFor(key);
        std::lock_guard lock(rt->mutex);
        // Marks the write as this record's own. Otherwise the next sync would take it for a
        // foreign jump and reset a running scroll to the stored value.
        rt->appliedRev = rev;
    }
    // The position belongs in the Last Preset, though the show is not unsaved
    // by it: a new revision arms the autosave, which writes a burst once.
    if (store_.inputByKey(key))
        store_.advanceRevision();
}

void Prompters::stopAtEnd(const std::string& key)
{
    const auto rt = promptRtFor(key);
    bool atEnd = false;
    {
        std::lock_guard lock(rt->mutex);
        if (!rt->playing)
            return;
        const double p = rt->positionAt(nowMs());
        atEnd = (rt->speed > 0 && p >= rt->maxLines - 1e-6) || (rt->speed < 0 && p <= 1e-6);
    }
    // Deferred, so the store is not patched in the middle of the caller's tick. Several ticks may
    // queue a pause; the later ones find the record stopped and return. With `this` as context,
    // the call is dropped if the Prompters is gone.
    if (atEnd)
        QTimer::singleShot(0, this, [this, key] { pause(key); });
}

// Reads the whole record afresh, edits it and writes it back, so fields that `edit` leaves alone
// keep their current values. For a key without an input, `edit` is not called.
void Prompters::editPrompter(const std::string& key, const std::function<void(PrompterParams&)>& edit,
                             bool structural)
{
    const InputState* input = store_.inputByKey(key);
    if (!input)
        return;
    PrompterParams params = readPrompterParams(*input);
    edit(params);  // throws before anything is written
    gen::patchParams(store_, key, prompterParamsJson(params), structural);
}

}  // namespace kvn::presenter
