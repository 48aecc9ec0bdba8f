#pragma once
// The loudness meter proved against synthetic reference signals (EBU Tech
// 3341 loudness and true peak, Tech 3342 loudness range): every case makes
// its own signal, runs it through a fresh 2-channel 48 kHz meter and compares
// the reading with the expected value. No device, tap or file is involved.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace kvn::loud {

class Meter;

struct SelfTestCase {
    std::string name;
    double expected = 0;
    double measured = 0;
    double tolMinus = 0;  // how far below `expected` the reading may lie
    double tolPlus = 0;   // how far above
    bool pass = false;
    std::string unit;  // "LUFS", "LU", "dBTP" or "dBFS"
};

// A stereo sine (the same in both channels) fed to a meter in chunks of at
// most 4800 frames. The phase carries over from one play to the next, so
// spans played back to back join without a jump.
struct ToneGenerator {
    double frequency = 1000;
    double phase = 0;   // radians, of the next sample
    double fadeIn = 0;  // seconds of raised-cosine fade at the start of every play
    std::vector<float> buffer = std::vector<float>(9600);

    // llround(seconds × 48000) frames at peak `amplitude`, or at
    // 10^(level/20) when the amplitude is not positive.
    // A set `cancel` flag, checked before every chunk, ends the play early.
    void play(Meter& meter, double levelDbfs, double seconds, double amplitude = 0,
              const std::atomic<bool>* cancel = nullptr);
};

// The 23 cases in their fixed order, passed or failed. About 530 s of audio
// are measured, so interactive callers run it on a worker thread. Once
// `cancel` is set the signals stop short and the cases left fail.
std::vector<SelfTestCase> selfTest(const std::atomic<bool>* cancel = nullptr);

// The body of the self-test thread: runs selfTest(cancel) and, unless it
// was cancelled, hands the list to `done` on the GUI thread (a queued call
// on the application object); `done` never runs on the worker. The thread's
// owner sets `cancel` and joins it before the application goes away.
void selfTestWorker(std::function<void(std::vector<SelfTestCase>)> done, const std::atomic<bool>* cancel);

}  // namespace kvn::loud
