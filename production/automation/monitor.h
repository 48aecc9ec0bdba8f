#pragma once
// The signal monitor: six checks over the Output picture, the master sound,
// the inputs' errors and the render rate, evaluated every 250 ms; a
// condition that holds for its duration becomes a logged problem with
// banner, alarm and an optional function call. GUI thread.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {
class Store;
struct AudioTap;
struct FunctionCall;
}  // namespace kvn

namespace kvn::automation {

struct CheckKind {
    const char* id;
    const char* label;
    const char* banner;
    const char* unit;
    const char* description;
    double threshold;
    double duration;
    bool enabled;
    double min;
    double max;
    double step;
    int decimals;
};
// The six kinds in evaluation, row, status and banner order.
const std::array<CheckKind, 6>& checkKinds();
enum class CheckId { Black, Frozen, Silence, Clipping, InputError, LowFps };

struct WdCheck {
    std::string id;
    bool enabled = true;
    double threshold = 0.0;
    double duration = 3.0;
    std::string action = "Alert";
    std::string fn;
    std::string input;
    std::string value;
    bool sound = false;
};

struct WdSettings {
    bool active = false;
    bool banner = true;
    std::string soundFile;
    std::vector<WdCheck> checks;  // in memory exactly the six kinds in table order
};

struct CheckState {
    double pendingSince = -1.0;
    double problemSince = -1.0;
    double lastClip = -1e12;
    bool problem = false;
    QString valueText;
    QString detailText;
    int clipCount = 0;
};

struct LogEntry {
    QDateTime time;
    QString kind;  // "PROBLEM", "CLEARED", "ACTION", "ERROR", "INFO"
    QString text;
};

// What the monitor reads of and does to the programme: the process
// engine's by default, fakes in tests.
struct MonitorProbe {
    std::function<double()> meterPeak;    // the larger master meter peak, linear
    std::function<double()> outputFps;    // the engine's frame rate
    std::function<bool(std::vector<std::uint8_t>&)> pollPicture;  // 160x90 RGBA of the Output
    std::function<void()> dropPicture;
    std::function<std::shared_ptr<AudioTap>()> addTap;             // "Master", 2 channels
    std::function<void(const std::shared_ptr<AudioTap>&)> removeTap;
    std::function<bool(const FunctionCall&, std::string*)> run;
    std::function<void(const QString& path)> playSound;  // empty path: system beep
};
MonitorProbe engineProbe();

class Monitor final : public QObject {
public:
    static constexpr int kLogLimit = 2000;

    static Monitor& instance();
    Monitor(Store& store, MonitorProbe probe);
    ~Monitor() override;

    void load();
    void reloadIfChanged();
    void save();
    void setActive(bool on);
    void updateTap();
    void evaluate();
    void analyseFrame();
    void raiseProblem(int index);
    void playAlarm();
    void addLog(const QString& kind, const QString& text);
    void clearLog();
    QString logText() const;
    QByteArray logTextUtf8() const;
    QStringList bannerTexts() const;
    int problemCount() const;
    std::string statusJson() const;  // the status document as JSON text

    const WdSettings& settings() const { return settings_; }
    void setBanner(bool on);
    void setSoundFile(const std::string& path);
    void editCheck(int index, const std::function<void(WdCheck&)>& edit);
    const std::array<CheckState, 6>& states() const { return states_; }
    const std::deque<LogEntry>& log() const { return log_; }
    double luma() const { return luma_; }
    double change() const { return change_; }
    double masterPeakDb() const { return masterPeakDb_; }
    int logRevision() const { return logRevision_; }
    int settingsRevision() const { return settingsRevision_; }
    bool timerRunning() const;
    void addWatcher();
    void removeWatcher();
    Store& store() const { return store_; }

private:
    struct Impl;
    Store& store_;
    MonitorProbe probe_;
    WdSettings settings_;
    std::array<CheckState, 6> states_;
    std::deque<LogEntry> log_;
    int logRevision_ = 0;
    int settingsRevision_ = 0;
    int watchers_ = 0;
    double luma_ = -1.0;
    double change_ = -1.0;
    double masterPeakDb_ = -120.0;
    std::unique_ptr<Impl> impl_;
};

// The built-in alarm WAV in the per-user runtime folder, written on first
// use or when its size or header is wrong; empty when it cannot be written.
QString builtinAlarmPath();
// The alarm's file bytes (48 kHz mono 16-bit, three tones, 0.66 s).
QByteArray builtinAlarmWav();

}  // namespace kvn::automation
