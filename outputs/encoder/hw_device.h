#pragma once
// The hardware device of the encoders' CUDA frames. Any thread.
struct AVBufferRef;

namespace kvn::enc {

// A new reference to the process's CUDA device (the one the decoders and the
// compositor's capture surfaces use), or null.
AVBufferRef* cudaHwDevice();

}  // namespace kvn::enc
