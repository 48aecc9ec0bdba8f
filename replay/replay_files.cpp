// File steps of the replay recordings. Everything is 64-bit (openat2,
// pread/pwrite, fstat), every write result is checked, every file is opened
// beneath the held session folder, and a file is only ever replaced by
// renameat(2) in that folder, so a failure leaves the previous file in place.
#include "replay/replay_files.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

// Index files are read as the complete records that arrive and written whole through the folder,
// while recordings grow through openAppending and writeFully. A trim goes through dropFileHead,
// which first tries to punch a hole in place and otherwise runs copyTail and then renameIn, so the
// caller must look at the TrimResult to know whether its stored offsets still hold. Names are
// passed to the held folder for opening, and the descriptors opened here are closed here, apart
// from those that openAppending and openReading hand to their caller. The punching switch and the
// codec table are shared by the whole process.
constexpr std::int64_t kCopyChunk = 8 * 1024 * 1024;

// Atomic, so the switch can be flipped on one thread while another is trimming.
std::atomic<bool>& punching()
{
    static std::atomic<bool> allowed{true};
    return allowed;
}

QString nameOf(const std::string& name) { return QString::fromStdString(name); }

// A name of the folder itself, as renameat takes it (the recorders' files
// are never in a subfolder of the one they hold).
bool flat(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

// The size is taken once, so records appended after the fstat are not seen. The division drops a
// torn tail: 100 bytes of 24-byte records give 4 records and 96 bytes to read.
template <class Record>
std::vector<Record> readRecords(int fd)
{
    std::vector<Record> records;
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return records;
    records.resize(std::size_t(info.st_size) / sizeof(Record));
    std::size_t done = 0;
    const std::size_t want = records.size() * sizeof(Record);
    auto* bytes = reinterpret_cast<char*>(records.data());
    // pread may deliver less than asked, so the loop goes on from `done`. An error, or an end of
    // file that comes early because the file shrank, ends it with what has arrived.
    while (done < want) {
        const ssize_t n = ::pread(fd, bytes + done, want - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    // Cuts off the records that were not filled: 60 bytes read of 24-byte records leave 2.
    records.resize(done / sizeof(Record));
    return records;
}

template <class Record>
std::vector<Record> readRecords(const HeldFolder& folder, const std::string& name)
{
    const int fd = openReading(folder, name);
    std::vector<Record> records = readRecords<Record>(fd);
    if (fd >= 0)
        ::close(fd);
    return records;
}

template <class Record>
bool writeRecords(const HeldFolder& folder, const std::string& name, const std::vector<Record>& records)
{
    // fromRawData does not copy, so `records` has to stay alive and unchanged until writeWhole
    // returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(records.data()),
                                                     qsizetype(records.size() * sizeof(Record)));
    return folder.writeWhole(nameOf(name), bytes, 0644);
}

// Copies `from` starting at `offset` to a new file `to`, both beneath
// `folder`; false (and `to` removed) on any read or write error, a short
// read included.
bool copyTail(const HeldFolder& folder, const std::string& from, std::int64_t offset, const std::string& to)
{
    const int in = openReading(folder, from);
    if (in < 0)
        return false;
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        ::close(in);
        return false;
    }
    // O_EXCL makes the open below fail on an existing name, so the leftover has to go first.
    folder.remove(nameOf(to));  // left by a copy the process did not finish
    const int out = folder.openFile(nameOf(to), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // At most 8 MiB and at least one byte: a 3 MiB file gets a 3 MiB buffer.
    std::vector<char> chunk(std::size_t(std::min<std::int64_t>(kCopyChunk, std::max<std::int64_t>(info.st_size, 1))));
    bool ok = true;
    // The end is the size taken above, so bytes appended during the copy are not carried over. A
    // 20 MiB file cut at 5 MiB is copied as 8 and then 7 MiB; an offset at or past the end gives
    // an empty file and success.
    for (std::int64_t at = offset; ok && at < info.st_size;) {
        const std::size_t want = std::size_t(std::min<std::int64_t>(std::int64_t(chunk.size()), info.st_size - at));
        const ssize_t got = ::pread(in, chunk.data(), want, at);
        if (got < 0 && errno == EINTR)
            continue;
        ok = got == ssize_t(want) && writeFully(out, chunk.data(), want);
        at += got > 0 ? got : 0;
    }
    // fsync and close stand left of `&& ok` so that they run after a failed copy too. The data is
    // flushed here because the caller renames this file over the original next.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        folder.remove(nameOf(to));
    return ok;
}

// `source` renamed over `target` in `folder`: the last name alone is
// replaced, a link at it too, never what a link leads to.
bool renameIn(const HeldFolder& folder, const std::string& source, const std::string& target)
{
    // A name with a slash would let renameat walk into another directory, so flat refuses it
    // before the call.
    return flat(source) && flat(target) && ::renameat(folder.fd(), source.c_str(), folder.fd(), target.c_str()) == 0;
}

}  // namespace

// The rows can be changed through the returned reference and no lock guards them, so change one
// only while no other thread reads the table.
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
    // A value outside the enum, such as one cast from a stored int, falls back to the Motion JPEG
    // row.
    return replayCodecTable().front();
}

std::vector<VideoIndexRecord> readVideoIndex(const HeldFolder& folder, const std::string& name)
{
    return readRecords<VideoIndexRecord>(folder, name);
}

std::vector<AudioIndexRecord> readAudioIndex(const HeldFolder& folder, const std::string& name)
{
    return readRecords<AudioIndexRecord>(folder, name);
}

bool writeVideoIndex(const HeldFolder& folder, const std::string& name, const std::vector<VideoIndexRecord>& records)
{
    return writeRecords(folder, name, records);
}

bool writeAudioIndex(const HeldFolder& folder, const std::string& name, const std::vector<AudioIndexRecord>& records)
{
    return writeRecords(folder, name, records);
}

// 10 records of 24 bytes cut the file to 240 bytes. A count beyond the file's end would lengthen
// it with zeros, so pass at most the records it holds. A missing file is not created.
bool truncateIndex(const HeldFolder& folder, const std::string& name, std::int64_t records, std::int64_t recordSize)
{
    const int fd = folder.openFile(nameOf(name), O_WRONLY);
    if (fd < 0)
        return false;
    const bool cut = ::ftruncate(fd, off_t(records * recordSize)) == 0;
    ::close(fd);
    return cut;
}

int openAppending(const HeldFolder& folder, const std::string& name)
{
    return folder.openFile(nameOf(name), O_WRONLY | O_APPEND | O_CREAT, 0644);
}

int openReading(const HeldFolder& folder, const std::string& name) { return folder.openFile(nameOf(name), O_RDONLY); }

namespace {

bool statOf(const HeldFolder& folder, const std::string& name, struct stat& info)
{
    // O_PATH is enough for fstat and needs no read permission on the file itself.
    const int fd = folder.openFile(nameOf(name), O_PATH);
    const bool known = fd >= 0 && ::fstat(fd, &info) == 0;
    if (fd >= 0)
        ::close(fd);
    return known;
}

}  // namespace

std::int64_t fileSize(const HeldFolder& folder, const std::string& name)
{
    struct stat info {};
    return statOf(folder, name, info) ? std::int64_t(info.st_size) : -1;
}

std::int64_t allocatedBytes(const HeldFolder& folder, const std::string& name)
{
    struct stat info {};
    // st_blocks counts units of 512 bytes whatever the file system's block size. After a punched
    // hole this value drops while fileSize stays the same.
    return statOf(folder, name, info) ? std::int64_t(info.st_blocks) * 512 : -1;
}

bool replaceFile(const HeldFolder& folder, const std::string& source, const std::string& target)
{
    if (renameIn(folder, source, target))
        return true;
    folder.remove(nameOf(source));
    return false;
}

TrimResult dropFileHead(const HeldFolder& folder, const std::string& name, std::int64_t keepFrom)
{
    if (keepFrom <= 0)
        return TrimResult::Punched;  // nothing before the first kept byte
    if (punching().load()) {
        const int fd = folder.openFile(nameOf(name), O_RDWR);
        if (fd >= 0) {
            // KEEP_SIZE leaves the length alone, so the kept bytes stay at their offsets and the
            // cut range reads as zeros. A refusal here, or a failed open, leads on to the copy.
            const int punched = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(keepFrom));
            ::close(fd);
            if (punched == 0)
                return TrimResult::Punched;
        }
    }
    const std::string trim = name + ".trim";
    if (!copyTail(folder, name, keepFrom, trim))
        return TrimResult::Failed;
    // A descriptor opened before this rename still refers to the old file, so after Copied an
    // appender has to open the name again.
    if (!renameIn(folder, trim, name)) {
        folder.remove(nameOf(trim));
        return TrimResult::Failed;
    }
    return TrimResult::Copied;
}

void setTrimPunching(bool allowed) { punching().store(allowed); }

// write may take part of the data, so the loop continues with the rest. Size 0 succeeds without a
// write; after false, some of the bytes may already be in the file.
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
