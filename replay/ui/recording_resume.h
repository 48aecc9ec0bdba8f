#pragma once
// A show opened from a file (a preset, the Last Preset, a restored version)
// that was recording its replay cameras when it was saved does not start
// recording by itself: the recording waits, off, for the operator's Yes to
// a question. GUI thread.
namespace kvn {

class Presets;
class ReplayEngine;

void askBeforeResumingRecording(Presets& presets, ReplayEngine& replay);

// The question asked.
extern const char* const kResumeRecordingQuestion;

}  // namespace kvn
