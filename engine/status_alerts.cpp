// The status alert and the load sampler; both run from the tick.
#include "engine/status_alerts.h"

#include "model/store.h"
#include "model/text.h"

#include <QApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace kvn {

namespace {
constexpr double kOverloadPercent = 90.0;
constexpr double kOverloadMs = 3000.0;
constexpr double kRenderBudgetShare = 0.9;
constexpr double kSilentDb = -100.0;

struct AlertState {
    std::string text;
    std::string rule;  // the rule that chose the text
    double quietSince = 0;
    double overloadSince = 0;
};

AlertState& alertState()
{
    static AlertState state;
    return state;
}

LoadSample takeSample()
{
    using namespace std::chrono;
    return {duration<double>(steady_clock::now().time_since_epoch()).count(), readCpuTimes()};
}

void beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}
}  // namespace

std::string currentAlert() { return alertState().text; }

InputAlert inputAlert(const ProductionState& show, const std::set<std::string>& onAir,
                      const std::map<std::string, std::string>& troubles)
{
    constexpr qsizetype kMostAlertCharacters = 40;
    if (troubles.empty())
        return {};
    for (const InputState& input : show.inputs) {
        const auto trouble = troubles.find(input.key);
        if (trouble == troubles.end() || !onAir.count(input.key))
            continue;
        const std::string& text = trouble->second;
        QString head = QString::fromStdString(text.substr(0, text.find(':'))).trimmed().toUpper();
        if (head.size() > kMostAlertCharacters)
            head.truncate(head.at(kMostAlertCharacters - 1).isHighSurrogate() ? kMostAlertCharacters - 1
                                                                              : kMostAlertCharacters);
        return {input.key, "INPUT " + std::to_string(input.number) + ": " + head.toStdString()};
    }
    return {};
}

void loadBetween(const LoadSample& previous, const LoadSample& next, int threads, double& processPercent,
                 double& systemPercent)
{
    const double wall = next.wallSeconds - previous.wallSeconds;
    if (wall > 0.05) {
        const double used = next.times.processSeconds - previous.times.processSeconds;
        processPercent = std::clamp(used / (std::max(threads, 1) * wall) * 100.0, 0.0, 100.0);
    }
    if (previous.times.machineValid && next.times.machineValid &&
        previous.times.machineTotal < next.times.machineTotal) {
        const double busy = next.times.machineBusy - previous.times.machineBusy;
        const double total = next.times.machineTotal - previous.times.machineTotal;
        systemPercent = std::clamp(busy / total * 100.0, 0.0, 100.0);
    }
}

void cpuLoad(double& processPercent, double& systemPercent)
{
    static LoadSample previous = takeSample();
    const LoadSample next = takeSample();
    loadBetween(previous, next, hardwareThreads(), processPercent, systemPercent);
    previous = next;
}

// GUI thread, every tick.
void checkAlerts(const Store& store, double now, float masterPeak, double frameRate, const InputAlert& input)
{
    AlertState& state = alertState();
    const AlertSettings& alerts = store.settings.alerts;
    const ProductionState& show = store.state;

    const double levelDb = masterPeak > 0 ? 20.0 * std::log10(double(masterPeak)) : kSilentDb;
    if (alerts.volume && alerts.volumeDb > levelDb) {
        if (state.quietSince == 0)
            state.quietSince = now;
    } else {
        state.quietSince = 0;
    }
    const bool quiet =
        alerts.volume && state.quietSince > 0 && now - state.quietSince >= std::max(alerts.volumeSeconds, 1.0) * 1000;

    bool overload = false;
    const double renderLimit = kRenderBudgetShare * 1000.0 / std::max(frameRate, 1.0);
    if (store.settings.performance.gpuAlerts && (show.renderMs > renderLimit || show.cpuTotal > kOverloadPercent)) {
        if (state.overloadSince == 0)
            state.overloadSince = now;
        overload = now - state.overloadSince >= kOverloadMs;
    } else {
        state.overloadSince = 0;
    }

    // A rule's text may carry a running count; it beeps when the rule
    // starts to apply, not at each new count.
    const OutputsStatus& outputs = show.outputsStatus;
    std::string rule;
    std::string alert;
    if (alerts.ftb && show.fadeToBlack)
        rule = alert = "FADE TO BLACK";
    else if (!input.key.empty())  // viewers see what it fails to show
        rule = "INPUT " + input.key, alert = input.text;
    else if (!store.saveReports.failures().empty())  // a crash now may lose the show or the settings
        rule = alert = "NOT SAVED";
    else if (quiet)
        rule = alert = "LOW VOLUME";
    else if (const std::string trouble = streamTrouble(outputs); !trouble.empty())
        rule = "STREAM DOWN", alert = upper(trouble);
    else if (outputs.recording && !outputs.recordingStopped.empty())  // the take goes on without it
        rule = "REC STOPPED", alert = "REC: " + upper(outputs.recordingStopped) + " STOPPED";
    else if (outputs.recording && outputs.recordingDropped > 0)
        rule = "REC", alert = "REC: " + std::to_string(outputs.recordingDropped) + " DROPPED";
    else if (outputs.streamingDropped > 0)
        rule = "STREAM", alert = "STREAM: " + std::to_string(outputs.streamingDropped) + " DROPPED";
    else if (overload)
        rule = alert = show.cpuTotal > kOverloadPercent ? "CPU OVERLOAD" : "GPU OVERLOAD";
    else if (alerts.noRecording && !outputs.recording)
        rule = alert = "NO RECORDING";

    state.text = alert;
    if (rule == state.rule)
        return;
    state.rule = rule;
    if (!rule.empty() && store.settings.audio.notificationSounds)
        beep();
}

}  // namespace kvn
