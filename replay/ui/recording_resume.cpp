#include "replay/ui/recording_resume.h"

#include "model/input_state.h"
#include "model/presets.h"
#include "model/replay_source.h"
#include "replay/replay_engine.h"
#include "ui/windows/message_boxes.h"

#include <QPointer>
#include <QString>

namespace kvn {

const char* const kResumeRecordingQuestion =
    "This show was recording its Instant Replay cameras when it was saved. Start recording them again?";

void askBeforeResumingRecording(Presets& presets, ReplayEngine& replay)
{
    QObject::connect(&presets, &Presets::loaded, &replay, [&replay] {
        // The opened show's session takes its recording flag once the store
        // announces the show (or keeps its own, when it is the same
        // session): off first, then the question, which waits on nothing.
        const InputState* input = replay.store() ? replayInput(*replay.store()) : nullptr;
        if (!input || !input->source.replay || !(input->source.replay->recording || replay.isRecording()))
            return;
        replay.setRecording(false);
        QPointer<ReplayEngine> engine(&replay);
        askQuestion(QString::fromUtf8(kResumeRecordingQuestion), QStringLiteral("Kavren"),
                    [engine, key = input->key](bool yes) {
                        // Only for the show it asked about, not one opened meanwhile.
                        const InputState* now = engine && yes ? replayInput(*engine->store()) : nullptr;
                        if (now && now->key == key)
                            engine->setRecording(true);
                    });
    });
}

}  // namespace kvn
