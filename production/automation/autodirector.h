#pragma once
// The Auto Director: voice-activated camera switching. Each row maps a
// microphone input to the camera that shows that person; every 20 ms the
// levels are smoothed, speech is detected with a gathering time, a release
// time and hysteresis, a target camera is chosen (priorities, the wide shot
// for several speakers or a long silence) and, while on, put on the main
// mix's Output by a cut or a transition, holding each shot at least minShot
// seconds. The configuration lives in the show's ext "autodirector". GUI
// thread.
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QRect;

namespace kvn {
class Store;
struct FunctionRegistration;
}  // namespace kvn

namespace kvn::automation {

struct AdRow {
    std::string mic;
    std::string camera;
    double threshold = -40.0;  // dBFS
    std::int32_t priority = 0;
    bool enabled = true;
};

struct AdConfig {
    bool active = false;
    std::vector<AdRow> rows;
    double minShot = 3.0;     // s
    double speechMs = 400.0;
    double releaseMs = 800.0;
    double hysteresis = 6.0;  // dB
    std::string wide;
    bool wideOnMultiple = true;
    double wideAfterSilence = 10.0;  // s; 0 or less: never
    std::string mode = "Cut";        // "Cut", "Transition1".."Transition4" or an effect name
    double duration = 500.0;         // ms, for an effect-name mode
    bool holdTransition = true;
    bool manualOverride = true;
};

struct AdRowState {
    double level = -120.0;
    double smoothed = -120.0;
    double aboveMs = 0.0;
    double belowMs = 0.0;
    bool speaking = false;
};

// What the Auto Director reads and drives of the engine: the process
// engine's by default, fakes in tests. cut and transition throw on failure.
struct AdProbe {
    std::function<double(const std::string& key)> inputLevel;  // linear pre-fader peak
    std::function<void(const std::string& key)> cut;
    std::function<void(const std::string& effect, double ms, const std::string& key)> transition;
    std::function<bool()> transitionRunning;  // on the main mix
};
AdProbe engineAdProbe();

class AutoDirector final : public QObject {
public:
    static AutoDirector& instance();
    AutoDirector(Store& store, AdProbe probe);
    ~AutoDirector() override;

    void load();
    void save();
    void syncFromProduction();
    void setActive(bool on);
    void resetRun();
    void updateTimer();
    std::string currentOutput() const;
    int onAirRow() const;
    void tick();
    void switchTo(const std::string& key);
    // "AutoDirectorOn", "…Off", "…OnOff"; true when the name was one of them.
    bool handleFunction(const std::string& name);

    AdConfig config;
    std::vector<AdRowState> rowStates;
    int configRevision = 0;
    int openWindows = 0;
    std::string target;
    std::string pendingTarget;
    QString reason;
    QString status = QStringLiteral("Off");
    double lastProgramChange = -1e12;
    double lastSpeech = 0.0;
    std::optional<std::string> rememberedOutput;
    int switches = 0;

    Store& store() const { return store_; }
    bool timerRunning() const { return timer_.isActive(); }

private:
    Store& store_;
    AdProbe probe_;
    QTimer timer_;
    double lastTick_ = 0.0;
    std::string lastKnown_;  // the "autodirector" value last read or written, as JSON text
};

// The status document as JSON text.
std::string autoDirectorStatusJson(const AutoDirector& director);
std::vector<FunctionRegistration> autoDirectorFunctions(AutoDirector& director);
// The "AUTO" badge in the Output monitor's top left corner while it is on.
void paintAutoBadge(const AutoDirector& director, QPainter& painter, const QRect& rect, bool isOutput);

}  // namespace kvn::automation
