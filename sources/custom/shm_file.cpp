/*
 * Works out where each port's slot lies in one mapping, then makes, checks and removes the file
 * behind it. computeLayout gives the byte size and shmFilePath the path that ShmFile::create
 * takes. create sets the members after its last system call has succeeded, so a failed create
 * leaves the object empty. deleteStaleShmFiles finds files by the prefix and suffix that
 * shmFilePath writes, so the two must change together.
 */
#include "sources/custom/shm_file.h"

#include "platform/runtime_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn::custom {

std::optional<ShmLayout> computeLayout(int width, int height, const std::vector<std::string>& videoPorts,
                                       const std::vector<std::string>& audioPorts)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Four bytes a pixel, widened before multiplying so that int cannot overflow: 1920x1080 takes
    // 8294400 bytes.
    const std::uint64_t picture = std::uint64_t(width) * std::uint64_t(height) * 4;
    // The extra slot is the result picture. At 1920x1080 the division below gives 129, so 128
    // video ports pass and 129 do not.
    const std::uint64_t slots = videoPorts.size() + 1;
    // Checked before the sum, which cannot overflow below the cap.
    if (picture > kMaxSharedBytes || slots > kMaxSharedBytes / picture)
        return std::nullopt;
    ShmLayout layout;
    std::uint64_t at = 0;
    for (const std::string& name : videoPorts) {
        layout.video[name] = at;
        at += picture;
    }
    for (const std::string& name : audioPorts) {
        layout.audio[name] = at;
        at += kAudioSlotBytes;
        // Tested inside the loop, so a long port list stops long before the sum could wrap.
        if (at > kMaxSharedBytes)
            return std::nullopt;
    }
    // With one video and one audio port at 1920x1080: video 0, audio 8294400, out 8678400, aout
    // 16972800, size 17356800.
    layout.out = at;
    layout.aout = at + picture;
    layout.size = layout.aout + kAudioSlotBytes;
    if (layout.size > kMaxSharedBytes)
        return std::nullopt;
    return layout;
}

QString shmFilePath(const std::string& inputKey, int counter)
{
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    // Other characters become underscores, so a slash in the key cannot change the folder: "ab/c
    // 12345" gives "ab_c_123".
    QString key;
    for (const char c : inputKey.substr(0, 8))
        key += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? QChar(c) : QChar('_');
    return folder + QStringLiteral("/kavren-custom-%1-%2-%3.shm")
                        .arg(QCoreApplication::applicationPid())
                        .arg(key)
                        .arg(counter);
}

ShmFile::~ShmFile() { close(); }

bool ShmFile::create(const QString& path, std::uint64_t size, QString& error)
{
    // A reused object gives up its earlier file first, even if the new one then fails.
    close();
    if (path.isEmpty() || size == 0) {
        error = QStringLiteral("no private run-time folder");
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL with O_NOFOLLOW: a file or link already at the name is refused, never reused.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        // errno is read before the clean-up calls, which may overwrite it.
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(native.constData());
        return false;
    }
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(native.constData());
        return false;
    }
    // A fresh file reads as zeros already; the pages are touched here so
    // that a full disk shows now, not as a fault later.
    std::memset(map, 0, size);
    fd_ = fd;
    data_ = static_cast<std::uint8_t*>(map);
    size_ = size;
    path_ = path;
    return true;
}

bool ShmFile::intact() const
{
    struct stat st {};
    // A longer file passes, since the mapped pages are still backed. Without a file the answer is
    // false.
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && std::uint64_t(st.st_size) >= size_;
}

bool ShmFile::close()
{
    if (data_)
        ::munmap(data_, size_);
    if (fd_ >= 0)
        ::close(fd_);
    // A file already gone counts as deleted. The members are reset below, so a second call, or the
    // destructor after it, does nothing.
    const bool deleted = path_.isEmpty() || ::unlink(QFile::encodeName(path_).constData()) == 0 || errno == ENOENT;
    data_ = nullptr;
    fd_ = -1;
    size_ = 0;
    path_.clear();
    return deleted;
}

void deleteStaleShmFiles(const QString& folder, double ageSeconds)
{
    if (folder.isEmpty())
        return;
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addMSecs(qint64(-ageSeconds * 1000));
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("kavren-custom-*.shm")}, QDir::Files))
        if (info.lastModified().toUTC() < cutoff)
            QFile::remove(info.filePath());
}

}  // namespace kvn::custom
