#pragma once
// The encoded streams of a session as its sinks mux them: video first when
// there is video, then one stream per audio track. Shared read-only by the
// session and every sink it makes.
#include <vector>

struct AVCodecParameters;

namespace kvn::enc {

struct StreamInfo {
    AVCodecParameters* params = nullptr;  // owned by the list
    int timeBaseNum = 1;
    int timeBaseDen = 1;
    bool video = false;
};

struct StreamList {
    StreamList() = default;
    StreamList(const StreamList&) = delete;
    StreamList& operator=(const StreamList&) = delete;
    ~StreamList();

    std::vector<StreamInfo> streams;
};

}  // namespace kvn::enc
