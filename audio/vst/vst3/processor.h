/*
 * Lays out the records and the interface through which a host drives a component's audio
 * processing. The host describes the format in a ProcessSetup, then passes one ProcessData per
 * block, which points at the bus buffers, the parameter changes, the events and the transport
 * state. The records cross a binary boundary, so field order, field types and the order of the
 * virtual functions are all part of the contract. The static_asserts catch a changed size, but not
 * two swapped fields of equal size.
 */
#pragma once
// The audio side of a component: bus arrangements, set-up and the process
// call with its data records.
#include "audio/vst/vst3/component.h"

namespace kvn::vst3 {

// Declarations are enough here because ProcessData holds only pointers to these; code that calls
// through them needs the full definitions.
class IParameterChanges;
class IEventList;

using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;

namespace speaker {
inline constexpr Speaker kL = 1 << 0;
inline constexpr Speaker kR = 1 << 1;
inline constexpr Speaker kM = 1 << 19;
}  // namespace speaker

namespace arrangement {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = speaker::kM;
// The arrangement is a set of speaker bits, one per channel: left 1 and right 2 give 3. Mono has
// its own bit and is not the left speaker alone.
inline constexpr SpeakerArrangement kStereo = speaker::kL | speaker::kR;
}  // namespace arrangement

enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    // The upper limit for numSamples in the process calls that follow, so buffers can be sized
    // once from it.
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};
// Three int32 take 12 bytes, 4 bytes of padding align the double, and its 8 bytes make 24.
static_assert(sizeof(ProcessSetup) == 24);

struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;  // bit n: channel n is silent
    // One pointer under two types: symbolicSampleSize of the process call decides which member may
    // be read. Each entry of the array is one channel's samples.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

struct ProcessContext {
    // The Valid bits tell which fields of the record carry a value; a reader tests the bit before
    // it uses the field. Playing with a known tempo is 2 + 1024 = 1026.
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;  // nanoseconds
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};
// The fields end at byte 108, and the 8-byte alignment of the doubles rounds the size up to 112.
static_assert(sizeof(ProcessContext) == 112);

struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
// Five int32 take 20 bytes, padding brings them to 24, and seven pointers of 8 bytes make 80.
static_assert(sizeof(ProcessData) == 80);

class IAudioProcessor : public FUnknown {
public:
    using Parent = FUnknown;
    // The arrays hold numIns and numOuts entries, one arrangement per bus.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

    static constexpr Uid iid = makeIid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

}  // namespace kvn::vst3
