#pragma once
// The test hook's newest pictures: per SSRC, and the newest of all.
#include <cstdint>
#include <map>
#include <mutex>

struct AVFrame;

namespace kvn::telemost {

class ProbePictures {
public:
    ProbePictures() = default;
    ProbePictures(const ProbePictures&) = delete;
    ProbePictures& operator=(const ProbePictures&) = delete;
    ~ProbePictures();

    // Pacing thread: a reference to `frame` replaces the stream's last.
    void keep(uint32_t ssrc, const AVFrame* frame);
    // A new reference to the newest picture of `ssrc` (0: of any), or
    // null; the caller frees it.
    AVFrame* newest(uint32_t ssrc) const;

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, AVFrame*> pictures_;
    uint32_t newest_ = 0;
};

}  // namespace kvn::telemost
