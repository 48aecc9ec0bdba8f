#pragma once
// Recording, Recording 2 and the separate WAV recording: their starts and
// stops, their files' names, the "New File Every" splits that go on in a
// new file, and what a failed recording ends. GUI thread; a start that
// fails throws kvn::ApiError.
#include "outputs/output_family.h"
#include "outputs/output_sessions.h"
#include "outputs/take_losses.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class HeldFolder;
struct RecorderSettings;

class Recordings final : public OutputFamily {
public:
    explicit Recordings(const SessionFamilyParts& parts);

    // Recording, Recording 2 when enabled, the WAV recording when set, and
    // the "New File Every" timers; nothing while Recording or Recording 2 runs.
    void start();
    // Stops the timers and every Recording, Recording 2 and WAV session.
    void stop();
    // One recorder's session with a new file: position 0 "Recording", 1 "Recording 2".
    std::shared_ptr<OutputEntry> startRecorder(const RecorderSettings& recorder, int position);
    // The separate WAV recording of the first recorder's sound.
    std::shared_ptr<OutputEntry> startWavRecording();
    // The recorder's next file in the held recording folder, by the name
    // template: its name there.
    std::string recordingName(const RecorderSettings& recorder, const std::string& extension,
                              const HeldFolder& folder) const;
    // A "New File Every" turn: 0 Recording and WAV, 1 Recording 2, other
    // values all. The new files start before the old ones stop.
    void splitRecordings(int which);
    // Tests: the length of one "New File Every" minute, in ms.
    void setSplitMinuteMs(int ms) { splitMinuteMs_ = ms; }

    std::string name() const override { return "recordings"; }
    std::vector<OutputKind> kinds() const override;
    void stopAll() override;
    // `recording`, `recordingStart` when a recording runs without one, the
    // take's recordings that ended by themselves while it goes on, and the
    // take's frames and dropped frames so far.
    void writeStatus(OutputsStatus& status) const override;
    // The failure is the production's recording error, with those of the
    // take's other recordings (takeFailureText); once neither Recording nor
    // Recording 2 runs, the splits and the WAV recording end.
    bool sessionFailed(const std::shared_ptr<OutputEntry>& entry, const std::string& message, int tag) override;
    // A recording that ends before its encoder took a picture is reported as
    // an error; a take that lost frames says how many once its last file ends.
    void sessionFinished(const OutputEntry& entry, const enc::SessionStats& stats) override;

private:
    // The recording folder, held and judged as the caller who set it
    // (app/write_judge.h), made where it is missing; throws kvn::ApiError.
    std::shared_ptr<const HeldFolder> holdRecordingFolder() const;
    // The recorder's next file in `folder`, judged as the caller who set the
    // folder, for `sink`; its path as the settings name it.
    std::string placeFile(enc::SinkSpec& sink, const RecorderSettings& recorder, const std::string& extension,
                          const std::shared_ptr<const HeldFolder>& folder, const std::string& label) const;
    void startSplitTimers(const std::vector<RecorderSettings>& recorders);
    void stopSplitTimers();

    SessionFamilyParts parts_;
    QTimer splitTimers_[2];  // "New File Every" of Recording and Recording 2
    int splitMinuteMs_ = 60000;
    TakeLosses take_{{OutputKind::Recording, OutputKind::Recording2}};
    std::vector<OutputFailure> failures_;  // of this take's recordings, in the order they failed
};

}  // namespace kvn
