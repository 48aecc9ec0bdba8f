#pragma once
// The memory stream through which a plug-in's states pass to and from it:
// IBStream and ISizeableStream over a growable byte vector with a signed
// cursor that may lie past the end (a gap written behind it reads as
// zeros). It holds at most a plug-in state's cap (kMostPluginStateBytes):
// a write or size past it fails and marks the stream overflowed. Made with
// one reference, its creator's. GUI thread.
#include "audio/vst/vst3/ref.h"
#include "audio/vst/vst3/stream.h"

#include <cstddef>
#include <vector>

namespace kvn::vst {

class BytesStream : public vst3::RefCounted<vst3::IBStream, vst3::ISizeableStream> {
public:
    // An empty stream, or a copy of `size` bytes at `data`; the cursor at 0.
    static vst3::Ref<BytesStream> make(const char* data = nullptr, std::size_t size = 0);

    vst3::tresult read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override;
    vst3::tresult write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override;
    vst3::tresult seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
    vst3::tresult tell(vst3::int64* pos) override;
    vst3::tresult getStreamSize(vst3::int64& size) override;
    vst3::tresult setStreamSize(vst3::int64 size) override;

    const std::vector<char>& bytes() const { return bytes_; }
    // A write or size past the cap was refused.
    bool overflowed() const { return overflowed_; }
    // No bytes, the cursor at 0.
    void clear();

private:
    BytesStream() = default;
    std::vector<char> bytes_;
    vst3::int64 cursor_ = 0;
    bool overflowed_ = false;
};

}  // namespace kvn::vst
