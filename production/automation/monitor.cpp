// The signal monitor's settings, evaluation, picture analysis, problems and
// log. Everything here runs on the GUI thread; the master tap's ring is read
// by this side alone.
#include "production/automation/monitor.h"

#include "audio/audio_tap.h"
#include "model/function_call.h"
#include "model/json.h"
#include "model/json_members.h"
#include "model/production_state.h"
#include "model/secret_fields.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/automation/automation.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kvn::automation {

namespace {

// Turns measurements of picture, sound, inputs and render rate into problems, which are logged and
// acted on. Two paths meet here: analyseFrame() stores luma_ and change_ from rendered frames,
// while the timer's evaluate() drains the tap, reads those values and moves each check from idle
// to pending to problem. raiseProblem() then logs, runs the configured call and sounds the alarm.
// load() has to come first, because settings_.checks starts empty; after it, table, settings and
// states are matched by index. Changes to activity, watchers or enabled checks end in updateTap(),
// which starts and stops timer and tap.
const std::string kKey = "watchdog";
// Pixel count of the 160x90 picture the probe delivers; analyseFrame() refuses a buffer with fewer
// than four bytes for each of them.
constexpr int kPixels = 160 * 90;

Json checkJson(const WdCheck& c)
{
    return Json{{"id", c.id},         {"enabled", c.enabled}, {"threshold", c.threshold},
                {"duration", c.duration}, {"action", c.action}, {"fn", c.fn},
                {"input", c.input},   {"value", c.value},     {"sound", c.sound}};
}

// A value that is not an object gives a default check with an empty id, which load() then matches
// to no kind.
WdCheck checkFrom(const Json& value)
{
    WdCheck check;
    if (!value.is_object())
        return check;
    readMember(value, "id", check.id);
    readMember(value, "enabled", check.enabled);
    readMember(value, "threshold", check.threshold);
    readMember(value, "duration", check.duration);
    readMember(value, "action", check.action);
    readMember(value, "fn", check.fn);
    readMember(value, "input", check.input);
    readMember(value, "value", check.value);
    readMember(value, "sound", check.sound);
    return check;
}

// Used for a kind with no stored check. Action, function and sound keep the struct's defaults, so
// such a check only alerts and plays nothing.
WdCheck defaultCheck(const CheckKind& kind)
{
    WdCheck check;
    check.id = kind.id;
    check.enabled = kind.enabled;
    check.threshold = kind.threshold;
    check.duration = kind.duration;
    return check;
}

// Zero takes the plural too: 0 reads "0 clips", 1 reads "1 clip".
QString plural(int count) { return count == 1 ? QString() : QStringLiteral("s"); }
QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }
QString label(int index) { return QString::fromUtf8(checkKinds()[index].label); }

}  // namespace

// A row's position is its CheckId and also its index into settings_.checks and states_, so a row
// cannot move unless the enum moves with it. Stored checks are found by id; renaming one would
// orphan the saved check and bring back the defaults. The numbers in a row are threshold, duration
// in seconds, enabled, minimum, maximum, step and decimals.
const std::array<CheckKind, 6>& checkKinds()
{
    static const std::array<CheckKind, 6> kinds{{
        {"black", "Program black", "PROGRAM BLACK", " %",
         "Average luma of the Output below this level (ignored during Fade To Black)", 2.0, 3.0, true, 0, 50, 0.5, 1},
        {"frozen", "Program frozen", "PROGRAM FROZEN", " %",
         "Picture change between analysed frames below this level (still graphics count as frozen)", 0.3, 10.0,
         false, 0, 10, 0.1, 2},
        {"silence", "Master silence", "MASTER SILENCE", " dBFS", "Master peak level below this level", -50, 10.0,
         true, -90, -10, 1.0, 0},
        {"clipping", "Master clipping", "MASTER CLIPPING", " dBFS",
         "Master peaks at or above this level (stays active 2 s after the last clip)", -0.5, 0, true, -12, 0, 0.1, 1},
        {"inputError", "Input errors", "INPUT ERROR", "",
         "Any input reports an error (file missing, device lost, stream down \u2026)", 0, 2.0, true, 0, 0, 1.0, 0},
        {"lowFps", "Low render fps", "LOW FPS", " %",
         "Rendered frames per second below this percentage of the output frame rate", 90, 5.0, true, 10, 100, 1.0, 0},
    }};
    return kinds;
}

struct Monitor::Impl {
    QTimer timer;
    // The stored value as last loaded or written; comparing with it tells outside changes from
    // this object's own saves.
    Json cached;
    std::shared_ptr<AudioTap> tap;
    std::vector<float> scratch;
    std::vector<std::uint8_t> picture;
    // Luma of the last analysed frame, 0 to 255 per pixel; empty means there is nothing to compare
    // with.
    std::vector<float> previousLuma;
    double lastAnalysis = 0.0;
    // Remembers that a capture was asked for, so that it is dropped once when no longer needed.
    bool captureDeclared = false;
};

Monitor::Monitor(Store& store, MonitorProbe probe) : store_(store), probe_(std::move(probe)), impl_(std::make_unique<Impl>())
{
    // Only the interval is set here; updateTap() starts the timer when there is something to
    // measure.
    impl_->timer.setInterval(250);
    QObject::connect(&impl_->timer, &QTimer::timeout, this, [this] { evaluate(); });
    QObject::connect(&store_, &Store::settingsChanged, this, [this] { reloadIfChanged(); });
}

Monitor::~Monitor()
{
    if (impl_->tap && probe_.removeTap)
        probe_.removeTap(impl_->tap);
}

bool Monitor::timerRunning() const { return impl_->timer.isActive(); }

// Rebuilds settings_ in table order. A kind missing from the stored array gets its defaults, an
// unknown id is dropped, and of duplicate ids the first counts. states_ is left alone, so a
// running problem goes on until the next evaluation judges it by the new settings.
void Monitor::load()
{
    const Json value = settingsExt(store_, kKey);
    WdSettings loaded;
    std::vector<WdCheck> stored;
    if (value.is_object()) {
        readMember(value, "active", loaded.active);
        readMember(value, "banner", loaded.banner);
        readMember(value, "soundFile", loaded.soundFile);
        const auto checks = value.find("checks");
        if (checks != value.end() && checks->is_array())
            for (const Json& element : *checks)
                stored.push_back(checkFrom(element));
    }
    for (const CheckKind& kind : checkKinds()) {
        const auto found = std::find_if(stored.begin(), stored.end(), [&](const WdCheck& c) { return c.id == kind.id; });
        loaded.checks.push_back(found != stored.end() ? *found : defaultCheck(kind));
    }
    // The raw value is kept, not the completed one, so filled-in defaults do not look like an
    // outside change.
    impl_->cached = value;
    settings_ = std::move(loaded);
    ++settingsRevision_;
    updateTap();
}

void Monitor::reloadIfChanged()
{
    if (settingsExt(store_, kKey) != impl_->cached)
        load();
}

void Monitor::save()
{
    Json checks = Json::array();
    for (const WdCheck& check : settings_.checks)
        checks.push_back(checkJson(check));
    Json value{{"active", settings_.active}, {"banner", settings_.banner}, {"soundFile", settings_.soundFile},
               {"checks", checks}};
    if (value == impl_->cached)
        return;
    // Set before the write: if the store signals the change, reloadIfChanged() finds the values
    // equal and does not replace settings_ in the middle of a save.
    impl_->cached = value;
    setSettingsExt(store_, kKey, value);
}

void Monitor::setActive(bool on)
{
    // Picks up newer stored settings first, as save() writes the whole document and would
    // otherwise overwrite them.
    reloadIfChanged();
    if (on == settings_.active)
        return;
    settings_.active = on;
    addLog(QStringLiteral("INFO"), on ? QStringLiteral("Signal Monitor turned on") : QStringLiteral("Signal Monitor turned off"));
    if (!on)
        for (CheckState& state : states_) {
            // Cleared here because updateTap() may stop the timer, and then no evaluate() would do
            // it. With the flag already down, a running problem gets no CLEARED line.
            state.problem = false;
            state.pendingSince = -1;
        }
    save();
    updateTap();
}

void Monitor::setBanner(bool on)
{
    settings_.banner = on;
    save();
}

void Monitor::setSoundFile(const std::string& path)
{
    settings_.soundFile = path;
    save();
}

void Monitor::editCheck(int index, const std::function<void(WdCheck&)>& edit)
{
    if (index < 0 || index >= int(settings_.checks.size()))
        return;
    edit(settings_.checks[std::size_t(index)]);
    // The callback may replace the whole check, so the id is put back; load() finds the check by
    // it.
    settings_.checks[std::size_t(index)].id = checkKinds()[std::size_t(index)].id;
    save();
    updateTap();
}

// A watcher keeps the measurements running while the monitor is inactive: evaluate() then
// refreshes the values but raises nothing. Each call needs its removeWatcher(), or the timer goes
// on running.
void Monitor::addWatcher()
{
    ++watchers_;
    updateTap();
}

void Monitor::removeWatcher()
{
    // Clamped so that a surplus removal cannot leave a negative count that swallows the next
    // addWatcher().
    watchers_ = std::max(0, watchers_ - 1);
    updateTap();
}

// Compares what is needed with what is running and changes only the difference, so repeated calls
// do no harm. The tap is held just for the two sound checks; without it evaluate() uses the meter.
void Monitor::updateTap()
{
    const bool measuring = settings_.active || watchers_ > 0;
    if (measuring && !impl_->timer.isActive())
        impl_->timer.start();
    else if (!measuring && impl_->timer.isActive())
        impl_->timer.stop();
    // The size test covers the time before load(), when there is no check to index.
    const auto enabled = [this](CheckId id) {
        const auto i = std::size_t(id);
        return i < settings_.checks.size() && settings_.checks[i].enabled;
    };
    const bool needed = measuring && (enabled(CheckId::Silence) || enabled(CheckId::Clipping));
    if (needed && !impl_->tap && probe_.addTap) {
        impl_->tap = probe_.addTap();
    } else if (!needed && impl_->tap) {
        if (probe_.removeTap)
            probe_.removeTap(impl_->tap);
        impl_->tap.reset();
    }
}

void Monitor::evaluate()
{
    const double now = nowMs();
    // -1 means the tap gave no samples. That differs from a peak of 0, which is real silence and
    // must not be replaced by the meter's value.
    double peak = -1.0;
    if (AudioTap* tap = impl_->tap.get()) {
        const std::uint64_t frames = tap->ring.available();
        if (frames > 0) {
            impl_->scratch.resize(std::size_t(frames) * std::size_t(tap->channels));
            // Reading takes the samples out of the ring, so each counts towards one evaluation.
            // The ring counts frames and the buffer holds samples: 12000 frames of 2 channels need
            // 24000 floats.
            const std::uint64_t got = tap->ring.read(impl_->scratch.data(), frames);
            peak = 0.0;
            for (std::size_t i = 0; i < std::size_t(got) * std::size_t(tap->channels); ++i)
                peak = std::max(peak, double(std::fabs(impl_->scratch[i])));
        }
    }
    if (peak < 0.0)
        peak = probe_.meterPeak ? probe_.meterPeak() : 0.0;
    // Linear peak to dBFS with a floor of -120, which also keeps zero away from the logarithm: 0.5
    // gives about -6.0, 0.000001 gives -120.
    masterPeakDb_ = peak <= 0.000001 ? -120.0 : std::max(20.0 * std::log10(peak), -120.0);

    const bool active = settings_.active;
    const ProductionState& show = store_.state;
    for (std::size_t i = 0; i < states_.size() && i < settings_.checks.size(); ++i) {
        const WdCheck& check = settings_.checks[i];
        CheckState& state = states_[i];
        bool condition = false;
        switch (CheckId(i)) {
        case CheckId::Black:
            state.valueText = luma_ < 0 ? QStringLiteral("\u2014") : QStringLiteral("luma %1 %").arg(fixed(luma_, 1));
            state.detailText = QStringLiteral("average luma %1 %").arg(fixed(luma_, 1));
            // A luma of -1 means no picture has been analysed and must not count as black. At the
            // default threshold of 2, a luma of 1.5 qualifies and exactly 2 does not.
            condition = luma_ >= 0 && luma_ < check.threshold && !show.fadeToBlack;
            break;
        case CheckId::Frozen:
            state.valueText = change_ < 0 ? QStringLiteral("\u2014") : QStringLiteral("change %1 %").arg(fixed(change_, 2));
            state.detailText = QStringLiteral("picture change %1 %").arg(fixed(change_, 2));
            // After the first analysed frame the change is still -1, which is unknown rather than
            // frozen.
            condition = change_ >= 0 && change_ < check.threshold;
            break;
        case CheckId::Silence:
            state.valueText = dbText(masterPeakDb_, 1);
            state.detailText = QStringLiteral("Master peak %1").arg(state.valueText);
            condition = masterPeakDb_ < check.threshold;
            break;
        case CheckId::Clipping:
            // Counts evaluations that reach the threshold, not single samples. The default of -0.5
            // dBFS corresponds to a linear peak of about 0.944.
            if (check.enabled && masterPeakDb_ >= check.threshold) {
                state.lastClip = now;
                ++state.clipCount;
            }
            state.valueText = dbText(masterPeakDb_, 1);
            state.detailText = QStringLiteral("Master peak %1, %2 clip%3")
                                   .arg(state.valueText)
                                   .arg(state.clipCount)
                                   .arg(plural(state.clipCount));
            // Holding the condition for 2 s joins a burst of peaks into one problem. The initial
            // lastClip of -1e12 keeps it false until the first clip.
            condition = now - state.lastClip < 2000;
            break;
        case CheckId::InputError: {
            QStringList lines;
            // Title and error go into one arg() call, so a "%3" inside a title stays text and is
            // not taken for a placeholder.
            for (const InputState& input : show.inputs)
                if (input.error && !input.error->empty())
                    lines << QStringLiteral("%1 %2: %3")
                                 .arg(input.number)
                                 .arg(QString::fromStdString(input.title), QString::fromStdString(*input.error));
            const int count = int(lines.size());
            state.valueText = count == 0 ? QStringLiteral("none") : QStringLiteral("%1 input%2").arg(count).arg(plural(count));
            state.detailText = lines.join(QStringLiteral("; "));
            condition = count > 0;
            break;
        }
        case CheckId::LowFps: {
            const double measured = show.fps;
            const double output = probe_.outputFps ? probe_.outputFps() : 0.0;
            state.valueText = measured <= 0 ? QStringLiteral("\u2014")
                                            : QStringLiteral("%1 / %2 fps").arg(fixed(measured, 1), fixed(output, 2));
            state.detailText = QStringLiteral("%1 fps of %2").arg(fixed(measured, 2), fixed(output, 2));
            // With 50 fps output and the default 90 the limit is 45 fps. A measured rate of 0 is
            // unknown and an output rate of 0 makes the limit 0, so neither raises a problem.
            condition = measured > 0 && measured < output * check.threshold / 100.0;
            break;
        }
        }

        // Zeroing the clip count here makes it count per episode and not since the start.
        const auto reset = [&] {
            state.pendingSince = -1;
            state.problem = false;
            if (CheckId(i) == CheckId::Clipping)
                state.clipCount = 0;
        };
        if (check.enabled && active) {
            if (condition) {
                if (state.pendingSince < 0)
                    state.pendingSince = now;
                // The condition must hold without a break: pending since 10000 ms with a duration
                // of 3 s, the problem comes at the first pass at or after 13000 ms, and one pass
                // without the condition starts the wait again. A duration of 0 raises it in the
                // same pass. The problem flag keeps later passes from raising it twice.
                if (!state.problem && now - state.pendingSince >= check.duration * 1000.0) {
                    state.problem = true;
                    state.problemSince = now;
                    raiseProblem(int(i));
                }
            } else {
                // Logged before reset(), which lowers the flag tested here.
                if (state.problem)
                    addLog(QStringLiteral("CLEARED"),
                           QStringLiteral("%1 after %2 s").arg(label(int(i)), fixed((now - state.problemSince) / 1000.0, 1)));
                reset();
            }
        } else {
            // Reached when the check was disabled, or when a reload switched monitoring off;
            // setActive(false) has lowered the flag itself.
            if (state.problem)
                addLog(QStringLiteral("CLEARED"), QStringLiteral("%1 (monitoring stopped)").arg(label(int(i))));
            reset();
        }
    }
}

void Monitor::analyseFrame()
{
    const auto enabled = [this](CheckId id) {
        const auto i = std::size_t(id);
        return i < settings_.checks.size() && settings_.checks[i].enabled;
    };
    if ((settings_.active || watchers_ > 0) && (enabled(CheckId::Black) || enabled(CheckId::Frozen))) {
        // The capture is polled on every frame, so its read-back stays fresh
        // (the compositor keeps only read-backs a few frames old), and
        // analysed at most every 240 ms.
        impl_->captureDeclared = true;
        const bool fresh = probe_.pollPicture && probe_.pollPicture(impl_->picture);
        const double now = nowMs();
        if (now - impl_->lastAnalysis < 240)
            return;
        // lastAnalysis is not advanced for a missing or short picture, so the next frame tries
        // again at once. Until then luma_ and change_ keep their last values.
        if (!fresh || impl_->picture.size() < std::size_t(kPixels) * 4)
            return;
        impl_->lastAnalysis = now;
        const bool compare = impl_->previousLuma.size() == std::size_t(kPixels);
        std::vector<float> lumas(kPixels);
        double sum = 0.0;
        double diff = 0.0;
        const std::uint8_t* p = impl_->picture.data();
        for (int i = 0; i < kPixels; ++i, p += 4) {
            // Rec. 709 luma weights on the R, G and B bytes. They add up to 1, so white gives 255;
            // alpha is skipped.
            const float y = 0.2126f * float(p[0]) + 0.7152f * float(p[1]) + 0.0722f * float(p[2]);
            lumas[std::size_t(i)] = y;
            sum += y;
            if (compare)
                diff += std::fabs(y - impl_->previousLuma[std::size_t(i)]);
        }
        luma_ = sum / kPixels / 255.0 * 100.0;
        // Mean absolute difference in percent of full scale: if half the pixels go from black to
        // white, the change is 50.
        change_ = compare ? diff / kPixels / 255.0 * 100.0 : -1.0;
        impl_->previousLuma = std::move(lumas);
    } else if (impl_->captureDeclared) {
        if (probe_.dropPicture)
            probe_.dropPicture();
        // Back to unknown, with no frame to compare: when analysis resumes, its first picture is
        // not measured against one from before the pause.
        impl_->captureDeclared = false;
        luma_ = -1;
        change_ = -1;
        impl_->previousLuma.clear();
    }
}

// Called by evaluate() as a check turns into a problem, with detailText fresh from the same pass.
// A black picture logs, for example, "Program black — average luma 0.4 % for 3.0 s".
void Monitor::raiseProblem(int index)
{
    const WdCheck& check = settings_.checks[std::size_t(index)];
    const CheckState& state = states_[std::size_t(index)];
    const QString suffix = check.duration > 0 ? QStringLiteral(" for %1 s").arg(fixed(check.duration, 1)) : QString();
    addLog(QStringLiteral("PROBLEM"), QStringLiteral("%1 \u2014 %2%3").arg(label(index), state.detailText, suffix));
    if (check.action == "Function" && !check.fn.empty()) {
        const FunctionCall call = makeFunctionCall(check.fn, check.input, check.value);
        QString description = QString::fromStdString(check.fn);
        if (!check.input.empty())
            description += QStringLiteral(" Input=") + inputLabel(store_, check.input);
        // The log is read from the web and saved from the window: a stream's key stays out.
        if (!check.value.empty())
            description += QStringLiteral(" Value=") + QString::fromStdString(valueShown(check.fn, check.value));
        std::string error;
        // Without a run probe the call counts as failed. A failure is logged and does not hold
        // back the alarm below.
        const bool ok = probe_.run ? probe_.run(call, &error) : false;
        if (ok)
            addLog(QStringLiteral("ACTION"), QStringLiteral("Ran ") + description);
        else
            addLog(QStringLiteral("ERROR"), QStringLiteral("%1 failed: %2").arg(description, QString::fromStdString(error)));
    }
    if (check.sound)
        playAlarm();
}

// The file is looked up at each alarm, so one that has since been deleted gives way to the
// built-in sound. If that cannot be written either, the path is empty and the engine's player
// beeps.
void Monitor::playAlarm()
{
    QString path;
    if (!settings_.soundFile.empty() && QFileInfo::exists(QString::fromStdString(settings_.soundFile)))
        path = QString::fromStdString(settings_.soundFile);
    else
        path = builtinAlarmPath();
    if (probe_.playSound)
        probe_.playSound(path);
}

// Past the limit the oldest entries go first. The revision rises even when the size stays at the
// limit, so readers should compare it and not the size.
void Monitor::addLog(const QString& kind, const QString& text)
{
    log_.push_back({QDateTime::currentDateTime(), kind, text});
    while (log_.size() > std::size_t(kLogLimit))
        log_.pop_front();
    ++logRevision_;
}

void Monitor::clearLog()
{
    log_.clear();
    ++logRevision_;
}

// Kinds are padded to 8 characters so the texts line up; "INFO" gets four extra spaces.
QString Monitor::logText() const
{
    QString text;
    for (const LogEntry& entry : log_)
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.kind.leftJustified(8), entry.text);
    return text;
}

QByteArray Monitor::logTextUtf8() const { return logText().toUtf8(); }

QStringList Monitor::bannerTexts() const
{
    QStringList texts;
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].problem)
            texts << QString::fromUtf8(checkKinds()[i].banner);
    return texts;
}

int Monitor::problemCount() const
{
    return int(std::count_if(states_.begin(), states_.end(), [](const CheckState& s) { return s.problem; }));
}

std::string Monitor::statusJson() const
{
    Json checks = Json::array();
    for (std::size_t i = 0; i < states_.size() && i < settings_.checks.size(); ++i) {
        const WdCheck& check = settings_.checks[i];
        const CheckState& state = states_[i];
        // "off" is tested first, since a check just disabled can keep its old flags until the next
        // evaluate().
        const char* text = !check.enabled || !settings_.active ? "off"
                           : state.problem                    ? "problem"
                           : state.pendingSince >= 0          ? "pending"
                                                              : "ok";
        checks.push_back({{"id", check.id},
                          {"name", checkKinds()[i].label},
                          {"enabled", check.enabled},
                          {"state", text},
                          {"value", state.valueText.toStdString()},
                          {"detail", state.detailText.toStdString()},
                          {"threshold", check.threshold},
                          {"duration", check.duration},
                          {"action", check.action},
                          {"function", check.fn}});
    }
    Json log = Json::array();
    // Only the newest 50 entries go out, oldest first: with 120 in the log it starts at index 70.
    const std::size_t first = log_.size() > 50 ? log_.size() - 50 : 0;
    for (std::size_t i = first; i < log_.size(); ++i)
        log.push_back({{"time", log_[i].time.toString(QStringLiteral("HH:mm:ss")).toStdString()},
                       {"kind", log_[i].kind.toStdString()},
                       {"text", log_[i].text.toStdString()}});
    const Json status{{"active", settings_.active}, {"problems", problemCount()}, {"luma", luma_},
                      {"change", change_},          {"masterPeak", masterPeakDb_}, {"checks", checks},
                      {"log", log}};
    return dumpJson(status);
}

}  // namespace kvn::automation
