// File steps of the replay recordings. Everything is 64-bit (open(2),
// pread/pwrite, fstat), every write result is checked, and a file is only
// ever replaced by rename(2), so a failure leaves the previous file in place.
#include "replay/replay_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

constexpr std::int64_t kCopyChunk = 8 * 1024 * 1024;

std::atomic<bool>& punching()
{
    static std::atomic<bool> allowed{true};
    return allowed;
}

template <class Record>
std::vector<Record> readRecords(const std::string& path)
{
    std::vector<Record> records;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return records;
    Record record;
    while (std::fread(&record, sizeof record, 1, file) == 1)
        records.push_back(record);
    std::fclose(file);
    return records;
}

template <class Record>
bool writeRecords(const std::string& path, const std::vector<Record>& records)
{
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = records.empty() || writeFully(fd, records.data(), records.size() * sizeof(Record));
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

// Copies `from` starting at `offset` to a new file `to`; false (and `to`
// removed) on any read or write error, a short read included.
bool copyTail(const std::string& from, std::int64_t offset, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> chunk(std::size_t(std::min<std::int64_t>(kCopyChunk, std::max<std::int64_t>(info.st_size, 1))));
    bool ok = true;
    for (std::int64_t at = offset; ok && at < info.st_size;) {
        const std::size_t want = std::size_t(std::min<std::int64_t>(std::int64_t(chunk.size()), info.st_size - at));
        const ssize_t got = ::pread(in, chunk.data(), want, at);
        if (got < 0 && errno == EINTR)
            continue;
        ok = got == ssize_t(want) && writeFully(out, chunk.data(), want);
        at += got > 0 ? got : 0;
    }
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

}  // namespace

std::vector<ReplayCodecRow>& replayCodecTable()
{
    static std::vector<ReplayCodecRow> table{
        {ReplayCodec::MotionJpeg, "mjpeg", ".mjpg", ".idx"},
        {ReplayCodec::ProRes, "prores_videotoolbox", ".prores", ".pidx"},
    };
    return table;
}

const ReplayCodecRow& replayCodec(ReplayCodec codec)
{
    for (const ReplayCodecRow& row : replayCodecTable())
        if (row.codec == codec)
            return row;
    return replayCodecTable().front();
}

std::vector<VideoIndexRecord> readVideoIndex(const std::string& path) { return readRecords<VideoIndexRecord>(path); }
std::vector<AudioIndexRecord> readAudioIndex(const std::string& path) { return readRecords<AudioIndexRecord>(path); }

bool writeVideoIndex(const std::string& path, const std::vector<VideoIndexRecord>& records)
{
    return writeRecords(path, records);
}

bool writeAudioIndex(const std::string& path, const std::vector<AudioIndexRecord>& records)
{
    return writeRecords(path, records);
}

bool truncateIndex(const std::string& path, std::int64_t records, std::int64_t recordSize)
{
    return ::truncate(path.c_str(), off_t(records * recordSize)) == 0;
}

std::int64_t fileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::int64_t(info.st_size) : -1;
}

std::int64_t allocatedBytes(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::int64_t(info.st_blocks) * 512 : -1;
}

bool replaceFile(const std::string& source, const std::string& target)
{
    if (::rename(source.c_str(), target.c_str()) == 0)
        return true;
    const std::string beside = target + ".part";
    bool ok = copyTail(source, 0, beside) && ::rename(beside.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(beside.c_str());
    ::unlink(source.c_str());
    return ok;
}

TrimResult dropFileHead(const std::string& path, std::int64_t keepFrom)
{
    if (keepFrom <= 0)
        return TrimResult::Punched;  // nothing before the first kept byte
    if (punching().load()) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            const int punched = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(keepFrom));
            ::close(fd);
            if (punched == 0)
                return TrimResult::Punched;
        }
    }
    const std::string trim = path + ".trim";
    if (!copyTail(path, keepFrom, trim))
        return TrimResult::Failed;
    if (::rename(trim.c_str(), path.c_str()) != 0) {
        ::unlink(trim.c_str());
        return TrimResult::Failed;
    }
    return TrimResult::Copied;
}

void setTrimPunching(bool allowed) { punching().store(allowed); }

bool writeFully(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace kvn
