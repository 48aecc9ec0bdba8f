/*
 * Declares the stream a plug-in state is read from and written to, plus a separate interface for
 * streams whose size can be asked and set. Every transfer works at a current position, which seek
 * moves and tell reports.
 */
#pragma once
// Byte streams through which components and controllers read and write
// their states.
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

class IBStream : public FUnknown {
public:
    using Parent = FUnknown;
    enum SeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    // The buffer is not const although a write only reads from it; the signature is fixed by the
    // interface.
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // Takes the SeekMode values as a plain int32, and pos counts from the place that mode names.
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;

    static constexpr Uid iid = makeIid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

class ISizeableStream : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult getStreamSize(int64& size) = 0;
    virtual tresult setStreamSize(int64 size) = 0;

    static constexpr Uid iid = makeIid(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
};

}  // namespace kvn::vst3
