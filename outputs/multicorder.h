#pragma once
// The MultiCorder and the input recordings. A MultiCorder start is one take:
// a file per selected source, WAV companions and bus files, all attached to
// the pictures together and stopped after the same picture, begun anew
// every "New File Every" minutes. An input recording records one input on
// its own, in the MultiCorder's folder and format. GUI thread; a start that
// fails throws kvn::ApiError.
#include "outputs/output_family.h"
#include "outputs/output_sessions.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace kvn {

namespace enc {
class SharedTake;
}

class CapturePath;

class MultiCorder final : public OutputFamily {
public:
    // `pictures` starts a take's files together.
    MultiCorder(const SessionFamilyParts& parts, CapturePath& pictures);

    // One take; nothing while one runs.
    void start();
    void stop();
    // Nothing when the input is already being recorded.
    void startInputRecording(const std::string& inputKey);
    bool isInputRecording(const std::string& inputKey) const;
    // An empty key stops every input recording.
    void stopInputRecording(const std::string& inputKey);
    // Whether a MultiCorder file or an input recording records the input's picture.
    bool recordsInput(const std::string& inputKey) const;
    // Tests: the length of one "New File Every" minute, in ms.
    void setSplitMinuteMs(int ms) { splitMinuteMs_ = ms; }

    std::string name() const override { return "multiCorder"; }
    std::vector<OutputKind> kinds() const override { return {OutputKind::MultiCorder, OutputKind::InputRecording}; }
    // The restarts end, and so does a running take.
    void stopAll() override;
    // `multiCorder`.
    void writeStatus(OutputsStatus& status) const override;

private:
    // The take's files stop together, on one frame count.
    void stopTake();

    SessionFamilyParts parts_;
    CapturePath& pictures_;
    QTimer restartTimer_;  // "New File Every"
    std::shared_ptr<enc::SharedTake> take_;  // the running take's
    QObject exportContext_;  // a pending timeline export ends with the MultiCorder
    int splitMinuteMs_ = 60000;
};

}  // namespace kvn
