#pragma once
// One WAV file of the Audio Recorder: 48 kHz stereo 24-bit integer PCM
// behind a 44-byte header. The header claims only the sample bytes the file
// really took, so a full disk or a file size limit leaves a consistent file.
// One thread at a time (the recorder's writer thread while a take runs).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

class HeldFolder;

class WavWriter {
public:
    // The size fields stop growing here (RIFF size: this + 36), while the
    // samples go on being appended.
    static constexpr std::uint64_t kDataSizeCap = 4294967244u;  // 0xFFFFFFCC
    static constexpr int kHeaderBytes = 44;
    static constexpr int kFrameBytes = 6;

    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    // An open file gets its final header and is closed.
    ~WavWriter();

    // Creates the new file `name` beneath the held `folder` (never one that
    // is there, nor through a link: platform/held_folder.h) and writes the
    // header with no data; false (nothing open) when the file cannot be
    // made. `path` names it.
    bool open(const HeldFolder& folder, const std::string& name, const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Appends `frames` interleaved stereo float frames as 24-bit samples.
    void write(const float* samples, std::size_t frames);
    // Rewrites the header for the data written so far; the write position
    // stays at the end of the data.
    void writeHeader();
    // Final header, then the file is closed.
    void close();

    std::uint64_t dataBytes() const { return dataBytes_; }
    // Continues as though `bytes` sample bytes (whole frames) had been
    // written: for checks of takes longer than the header can count.
    void presetDataBytes(std::uint64_t bytes);

private:
    int fd_ = -1;
    std::string path_;
    std::uint64_t dataBytes_ = 0;
    std::vector<unsigned char> buffer_;
    bool writeFailed_ = false;  // logged once per file
};

// The 24-bit code of one sample: clamped to ±1, scaled by 8388607 and
// rounded half to even; NaN is silence.
std::int32_t wavSampleCode(float sample);

}  // namespace kvn
