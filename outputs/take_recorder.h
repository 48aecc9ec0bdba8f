#pragma once
// The files of MultiCorder takes: one take per start, its files in creation
// order, and after the stop a readiness check (every 500 ms) that tells when
// every file of the take has been finished. GUI thread.
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct TakeFile {
    std::string name;
    std::string path;
    std::string inputKey;
    std::string audioSource;
    bool programme = false;
    bool hasVideo = false;
    bool hasAudio = false;
    int channels = 2;
};

struct Take {
    double fps = 0;
    int width = 0;
    int height = 0;
    std::string folder;
    std::string stamp;
    double startMs = 0;
    double durationMs = 0;
    std::vector<TakeFile> files;
};

// With a predicate: the predicate. Without: every video file of the take is
// at least one byte long.
bool takeReady(const Take& take, const std::function<bool()>& predicate);

class TakeRecorder : public QObject {
    Q_OBJECT

public:
    explicit TakeRecorder(QObject* parent = nullptr);

    void begin(double fps, int width, int height, const std::string& folder, const std::string& stamp);
    // Ignored while no take is open.
    void add(TakeFile file);
    void cancel();
    // Closes the take and keeps it as the last one; with `check` and files,
    // watches it until ready (or 240 checks with a predicate, 20 without).
    void end(bool check, std::function<bool()> predicate);

    const std::optional<Take>& current() const { return current_; }
    const std::optional<Take>& last() const { return last_; }
    bool lastReady() const { return lastReady_; }
    void setCheckIntervalMs(int ms) { timer_.setInterval(ms); }

Q_SIGNALS:
    // The last take's files are complete (or the checks gave up: `ready` false).
    void takeDone(bool ready);

private:
    void check();

    std::optional<Take> current_;
    std::optional<Take> last_;
    bool lastReady_ = false;
    std::function<bool()> predicate_;
    int checksLeft_ = 0;
    QTimer timer_;
};

}  // namespace kvn
