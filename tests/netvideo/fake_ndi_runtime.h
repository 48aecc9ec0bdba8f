#pragma once
// A scripted NDI runtime for the input's tests: a table of plain functions
// over one process-wide record of what was asked of it. Capture hands out
// the frames a test queued, else waits up to its time-out for one. The
// calls a source makes back to its sender (tally, metadata, PTZ) can be
// held, as a runtime writing to a peer that stopped reading would be.
#include "devices/netvideo/ndi_lib.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::test {

struct FakeNdi {
    struct Captured {
        ndi::frame_type_e type = ndi::frame_type_none;
        ndi::video_frame_v2_t video;
        ndi::audio_frame_v3_t audio;
        ndi::metadata_frame_t metadata;
    };
    struct PtzCall {
        std::string call;
        std::vector<float> values;
        bool operator==(const PtzCall&) const = default;
    };

    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable called;  // a call came, or the hold ended
    std::deque<Captured> script;
    bool createFails = false;
    bool ptzSupported = true;
    bool metadataAccepted = true;
    int connections = 1;
    bool hold = false;  // tally, metadata and PTZ wait while set
    int held = 0;       // calls waiting now
    int creates = 0;
    int captures = 0;  // calls of capture: the receive thread runs
    ndi::recv_create_v3_t createdWith;
    std::string createdName;
    std::string createdUrl;  // "(null)" for none
    std::string createdReceiverName;
    int destroys = 0;
    std::vector<const void*> freedVideo;  // data pointers, in order
    int freedAudio = 0;
    int freedMetadata = 0;
    std::vector<std::pair<bool, bool>> tallies;
    std::vector<PtzCall> ptz;
    std::vector<std::string> metadataSent;
    std::vector<int> metadataLengths;
    std::vector<std::int64_t> metadataTimecodes;

    // The table: every entry point, or the receiving ones without the PTZ
    // zoom and the metadata entry points when asked.
    ndi::Lib lib(bool withZoom = true, bool withMetadata = true) const;
    void queue(const Captured& captured);
    // Forgets everything asked so far (between tests).
    void reset();
    // Waits (up to 5 s) until `done` holds under the mutex, each call back
    // to the sender waking it; false on time-out.
    template <typename Done>
    bool waitUntil(Done done)
    {
        std::unique_lock lock(mutex);
        return called.wait_for(lock, std::chrono::seconds(5), done);
    }
    // Ends the hold.
    void release();
    // Wakes the receive loop of the one running source and returns after
    // two more of its turns: what was asked before has gone out, and what
    // the source publishes follows what changed before.
    void turns();
    int destroysNow();
    int capturesNow();
    std::size_t freedVideoNow();

    static FakeNdi& instance();
};

// The handle a fake receiver has.
inline ndi::recv_instance_t fakeReceiver() { return reinterpret_cast<ndi::recv_instance_t>(0x5151); }

}  // namespace kvn::test
