#pragma once
// FFmpeg encoder helpers that the guest calls and the meeting senders
// share.
#include <map>
#include <string>

struct AVCodec;
struct AVCodecContext;
struct AVDictionary;

namespace kvn::call {

// Each option in key order: set on the encoder's private options when
// they know the name and take the value; otherwise the pair goes into
// `dictionary`, which the caller passes to the opening call (where
// unknown names stay unused) and frees. Nothing is reported.
void applyEncoderOptions(AVCodecContext* context, const std::map<std::string, std::string>& options,
                         AVDictionary** dictionary);

}  // namespace kvn::call

namespace kvn {

// Whether `encoder` takes `sampleFormat` (an AVSampleFormat): true when
// it is in the encoder's list, and when FFmpeg reports no list (every
// format is then assumed accepted).
bool codecTakesSampleFormat(const AVCodec* encoder, int sampleFormat);

}  // namespace kvn
