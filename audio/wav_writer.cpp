#include "audio/wav_writer.h"

#include "platform/held_folder.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvn {

namespace {

void putLe(unsigned char* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Writes all of `size` bytes unless the file refuses; returns what it took.
std::size_t writeAll(int fd, const unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

}  // namespace

std::int32_t wavSampleCode(float sample)
{
    if (std::isnan(sample))
        return 0;
    const float scaled = std::clamp(sample, -1.0f, 1.0f) * 8388607.0f;
    return static_cast<std::int32_t>(std::nearbyint(scaled));  // default rounding: half to even
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const HeldFolder& folder, const std::string& name, const std::string& path)
{
    close();
    fd_ = folder.openFile(QString::fromStdString(name), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd_ < 0)
        return false;
    path_ = path;
    dataBytes_ = 0;
    writeFailed_ = false;
    writeHeader();
    if (::lseek(fd_, kHeaderBytes, SEEK_SET) < 0) {
        close();
        return false;
    }
    return true;
}

void WavWriter::write(const float* samples, std::size_t frames)
{
    if (fd_ < 0 || frames == 0)
        return;
    const std::size_t size = frames * kFrameBytes;
    if (buffer_.size() < size)
        buffer_.resize(size);
    unsigned char* out = buffer_.data();
    for (std::size_t i = 0; i < frames * 2; ++i, out += 3)
        putLe(out, static_cast<std::uint32_t>(wavSampleCode(samples[i])), 3);
    errno = 0;
    const std::size_t took = writeAll(fd_, buffer_.data(), size);
    const int error = errno;
    if (took == size) {
        dataBytes_ += size;
        return;
    }
    // A full disk or a size limit: keep the whole frames that landed and cut
    // a torn one off, so the header and the file agree.
    const std::uint64_t whole = took / kFrameBytes * kFrameBytes;
    dataBytes_ += whole;
    if (took != whole) {
        const off_t end = off_t(kHeaderBytes + dataBytes_);
        if (::ftruncate(fd_, end) != 0 || ::lseek(fd_, end, SEEK_SET) < 0) {
            // The torn frame stays after the counted data; the header does not claim it.
        }
    }
    if (!writeFailed_) {
        writeFailed_ = true;
        qWarning("Audio Recorder: %s: %s; the file keeps what was written", path_.c_str(),
                 error ? std::strerror(error) : "short write");
    }
}

void WavWriter::writeHeader()
{
    if (fd_ < 0)
        return;
    const auto data = static_cast<std::uint32_t>(std::min(dataBytes_, kDataSizeCap));
    unsigned char h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    putLe(h + 4, data + 36, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe(h + 16, 16, 4);
    putLe(h + 20, 1, 2);       // integer PCM
    putLe(h + 22, 2, 2);       // channels
    putLe(h + 24, 48000, 4);   // sample rate
    putLe(h + 28, 288000, 4);  // byte rate
    putLe(h + 32, kFrameBytes, 2);
    putLe(h + 34, 24, 2);
    std::memcpy(h + 36, "data", 4);
    putLe(h + 40, data, 4);
    // Positioned write: the data's write position does not move.
    if (::pwrite(fd_, h, sizeof h, 0) != ssize_t(sizeof h) && !writeFailed_) {
        writeFailed_ = true;
        qWarning("Audio Recorder: %s: the header could not be written", path_.c_str());
    }
}

void WavWriter::close()
{
    if (fd_ < 0)
        return;
    writeHeader();
    ::close(fd_);
    fd_ = -1;
}

void WavWriter::presetDataBytes(std::uint64_t bytes)
{
    if (fd_ < 0)
        return;
    dataBytes_ = bytes / kFrameBytes * kFrameBytes;
    ::lseek(fd_, off_t(kHeaderBytes + dataBytes_), SEEK_SET);
}

}  // namespace kvn
