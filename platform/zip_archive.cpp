/*
 * Writes and reads ZIP archives through libzip. A writer goes from create through the add calls to
 * finish: adding only registers sources, and the bytes move when finish closes the archive,
 * through fileTargetCommand into a temporary that is then committed under its final name. A reader
 * opens a path or a buffer, finds entries by name or index, and sends an entry's blocks through
 * one shared loop to a sink that fills a file or a buffer and applies the caller's limit.
 * Extraction writes to the path it is given and takes nothing from the entry's name;
 * entryStaysInside is a separate test on such names.
 */
#include "platform/zip_archive.h"

#include "platform/held_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <zip.h>

namespace kvn {

namespace {

// The most one zip_fread is asked for, 1,048,576 bytes, and so the largest block a sink receives.
constexpr qint64 kZipBlockBytes = 1 << 20;

// ASCII letters lowered, as libzip's comparison that ignores case takes them.
std::string lowerAscii(std::string_view name)
{
    // Bytes outside A to Z, UTF-8 sequences included, pass unchanged, so names that differ in the
    // case of an accented letter stay distinct. The index and the look-up must both fold names
    // here, or a look-up would miss.
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

void setZipError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString tooLargeText(const std::string& name, qint64 maxBytes)
{
    return QString("%1 holds more than %2 bytes").arg(QString::fromStdString(name)).arg(maxBytes);
}

QString statedSizeText(const zip_stat_t& st, int index)
{
    // The name is only there when libzip marks it valid; otherwise the message says, for example,
    // "entry 4".
    const QString name = (st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name) : QString("entry %1").arg(index);
    return QString("%1 holds more than the %2 bytes the archive states").arg(name).arg(st.size);
}

// The text belongs to the error object, so it is copied into a QString before that object is
// finished or freed.
QString libzipText(zip_error_t* e) { return QString::fromUtf8(zip_error_strerror(e)); }

QString archiveText(zip_t* archive) { return libzipText(zip_get_error(archive)); }

QString fileText(zip_file_t* file) { return libzipText(zip_file_get_error(file)); }

// The archive's file as libzip writes it: a temporary of the held folder,
// new and empty, written at a position of its own.
struct FileTarget {
    // Borrowed from Impl::file, which must stay open as long as libzip can call back; -1 when no
    // archive is being built.
    int fd = -1;
    // Offset of the next write. It is kept here because pwrite neither uses nor moves the
    // descriptor's own offset.
    zip_uint64_t at = 0;
    zip_error_t error;
};

// The callback libzip drives for every operation on the output. It answers -1 on failure and
// leaves the cause in target->error, which libzip fetches with ZIP_SOURCE_ERROR. The state is a
// member of ZipWriter::Impl and is not owned here.
zip_int64_t fileTargetCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* target = static_cast<FileTarget*>(state);
    struct stat st {};
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT: {
        // The macro checks that libzip's buffer is big enough for the struct, and gives null with
        // the error set when it is not.
        zip_stat_t* out = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &target->error);
        if (!out || ::fstat(target->fd, &st) != 0)
            return -1;
        zip_stat_init(out);
        out->size = zip_uint64_t(st.st_size);
        out->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    // The descriptor is already open and the state is not ours to free, so these have nothing to
    // do. Committing is empty too: the file gets its final name in finish, after zip_close has
    // succeeded.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_COMMIT_WRITE:
        return 0;
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
        return 0;  // nothing is read back of a new archive
    // All three end with an empty file and the position at zero. Nothing is unlinked here, since
    // the temporary's name belongs to HeldFolder.
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        target->at = 0;
        if (::ftruncate(target->fd, 0) != 0) {
            zip_error_set(&target->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_WRITE: {
        // pwrite may take fewer bytes than asked; the position moves by what was written, and that
        // count is what libzip is told.
        const ssize_t n = ::pwrite(target->fd, data, std::size_t(length), off_t(target->at));
        if (n < 0) {
            zip_error_set(&target->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        target->at += zip_uint64_t(n);
        return n;
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        // The size matters for offsets counted from the end. With the position at 500, an offset
        // of -30 from the current position gives 470, while the same offset from the end of an
        // 800-byte file gives 770.
        const zip_uint64_t size = ::fstat(target->fd, &st) == 0 ? zip_uint64_t(st.st_size) : 0;
        const zip_int64_t to = zip_source_seek_compute_offset(target->at, size, data, length, &target->error);
        if (to < 0)
            return -1;
        target->at = zip_uint64_t(to);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return zip_int64_t(target->at);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target->error, data, length);
    default:
        zip_error_set(&target->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

struct ZipWriter::Impl {
    QString path;
    HeldFolder::Temporary file;
    FileTarget target;
    zip_t* archive = nullptr;
    // Growing the vector moves the QByteArray objects but not the bytes they point to, so pointers
    // already handed to libzip stay good. An element must not be changed or removed before the
    // archive is closed or discarded.
    std::vector<QByteArray> buffers;  // libzip reads them at finish

    Impl() { zip_error_init(&target.error); }
    ~Impl() { zip_error_fini(&target.error); }

    // Takes over `source`: libzip owns it once zip_file_add succeeds, and it is freed here when
    // that fails. A null source means its creation failed, with the reason left in the archive's
    // error.
    bool add(const std::string& name, zip_source_t* source, zip_int32_t method, zip_uint32_t level, QString* error)
    {
        if (!source) {
            setZipError(error, archiveText(archive));
            return false;
        }
        // With ZIP_FL_OVERWRITE a second entry of the same name replaces the first instead of
        // failing.
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            setZipError(error, "cannot add " + QString::fromStdString(name) + ": " + archiveText(archive));
            return false;
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), method, level) != 0) {
            setZipError(error, archiveText(archive));
            return false;
        }
        return true;
    }

    // Brings the writer back to its empty state from any point, also when nothing is open. The
    // archive goes first because its sources still point at target and buffers.
    void discard()
    {
        if (archive)
            zip_discard(archive);
        archive = nullptr;
        file = HeldFolder::Temporary();
        target.fd = -1;
        target.at = 0;
        buffers.clear();
    }
};

ZipWriter::ZipWriter() : d_(std::make_unique<Impl>()) {}

ZipWriter::~ZipWriter() { d_->discard(); }

bool ZipWriter::create(const QString& path, QString* error) { return create(holdNow(path), path, error); }

bool ZipWriter::create(const HeldFile& file, const QString& path, QString* error)
{
    // A writer can be used again: an unfinished archive is dropped before the new one starts.
    d_->discard();
    d_->path = path;
    // Nobody else sees the archive before it is complete, and the final
    // rename is atomic.
    QString why = "cannot create " + path + ": " + file.why;
    if (file.folder)
        d_->file = file.folder->temporary(file.name, 0600, &why);
    // Covers both a folder that could not be held, where `why` carries the reason from `file`, and
    // a temporary that could not be made.
    if (!d_->file.isOpen()) {
        setZipError(error, why);
        return false;
    }
    d_->target.fd = d_->file.fd();
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* target = zip_source_function_create(&fileTargetCommand, &d_->target, &e);
    // On success the archive owns the source. On failure it stays with the caller, hence the
    // zip_source_free below, and the error text must be read before `e` is finished.
    d_->archive = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &e) : nullptr;
    if (!d_->archive) {
        setZipError(error, "cannot create " + path + ": " + libzipText(&e));
        if (target)
            zip_source_free(target);
        zip_error_fini(&e);
        d_->discard();
        return false;
    }
    zip_error_fini(&e);
    return true;
}

bool ZipWriter::addFileStored(const std::string& name, const QString& source, QString* error)
{
    if (!d_->archive)
        return false;
    // Start 0 and length -1 take the whole file. Its contents are read in finish, so the file must
    // stay in place and unchanged until then.
    zip_source_t* file = zip_source_file(d_->archive, QFile::encodeName(source).constData(), 0, -1);
    return d_->add(name, file, ZIP_CM_STORE, 0, error);
}

bool ZipWriter::addBufferDeflated(const std::string& name, const QByteArray& data, QString* error)
{
    if (!d_->archive)
        return false;
    // The copy is stored before the source is made, because libzip keeps the pointer and does not
    // copy the bytes.
    d_->buffers.push_back(data);
    const QByteArray& kept = d_->buffers.back();
    zip_source_t* buffer = zip_source_buffer(d_->archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    return d_->add(name, buffer, ZIP_CM_DEFLATE, 1, error);
}

bool ZipWriter::finish(QString* error)
{
    if (!d_->archive) {
        setZipError(error, "no archive was created");
        return false;
    }
    // This is where the entries are read, compressed and written. When zip_close fails the archive
    // stays allocated, so its error can still be read and discard has to release it.
    if (zip_close(d_->archive) != 0) {
        setZipError(error, "cannot write " + d_->path + ": " + archiveText(d_->archive));
        d_->discard();
        return false;
    }
    // zip_close has freed the archive; without this the discard below would free it a second time.
    d_->archive = nullptr;
    QString why;
    const bool ok = d_->file.commit(true, &why);
    if (!ok)
        setZipError(error, "cannot finish " + d_->path + ": " + why);
    // Runs after success as well, so that the buffers are released and the next create starts from
    // nothing.
    d_->discard();
    return ok;
}

struct ZipReader::Impl {
    zip_t* archive = nullptr;
    // Must stay unchanged while the archive is open. Hence close comes before a new value is
    // assigned in openBytes, and before the reader's destruction.
    QByteArray bytes;  // the archive opened from memory; libzip reads it in place
    // Each entry by its name in lower case, the first of a name, made at the
    // first look-up: libzip compares every entry's name for each look-up
    // that ignores case.
    std::optional<std::unordered_map<std::string, int>> byName;

    void close()
    {
        if (archive)
            zip_discard(archive);  // read only: nothing to write back
        archive = nullptr;
        // The indexes belong to the archive just closed, so the map must not outlive it.
        byName.reset();
    }

    // try_emplace keeps the first of equal names: with "Media/A.png" at 3 and "media/a.PNG" at 7,
    // a look-up of either gives 3. Entries whose name cannot be read are left out, and indexes
    // above INT_MAX are not visited because callers use int.
    void index()
    {
        byName.emplace();
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        byName->reserve(std::size_t(std::clamp<zip_int64_t>(entries, 0, INT_MAX)));
        for (zip_int64_t i = 0; i < entries && i <= INT_MAX; ++i)
            if (const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
                byName->try_emplace(lowerAscii(name), int(i));
    }

    // Calls `sink` with each block of entry `index`; false on a read error,
    // a checksum mismatch, more bytes than the directory states for the
    // entry (cut there: a deflated entry may inflate to far more than it
    // says) or when `sink` says stop.
    template <class Sink> bool stream(int index, QString* error, Sink&& sink) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // Without a stated size there is no bound to hold the data to, so such an entry is
        // refused.
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            setZipError(error, archiveText(archive));
            return false;
        }
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!file) {
            setZipError(error, archiveText(archive));
            return false;
        }
        // One byte past the stated size is asked for, so that a lie shows.
        zip_uint64_t left = st.size + 1;
        std::vector<char> block(static_cast<size_t>(kZipBlockBytes));
        bool ok = true;
        for (;;) {
            // For an entry stated as 10 bytes, `left` starts at 11. Ten bytes leave 1, and the
            // next read returns 0 and ends the loop well; an eleventh byte brings `left` to 0 and
            // the entry is refused before that block reaches the sink.
            const zip_int64_t n = zip_fread(file, block.data(), std::min<zip_uint64_t>(block.size(), left));
            if (n < 0) {
                setZipError(error, fileText(file));
                ok = false;
                break;
            }
            left -= zip_uint64_t(n);
            if (left == 0) {
                setZipError(error, statedSizeText(st, index));
                ok = false;
                break;
            }
            // The end of the data counts as success, a sink that stops as failure. Blocks
            // delivered earlier are not taken back, so a caller must drop its partial result when
            // this returns false.
            if (n == 0 || !sink(block.data(), qint64(n))) {
                ok = n == 0;
                break;
            }
        }
        zip_fclose(file);
        return ok;
    }
};

ZipReader::ZipReader() : d_(std::make_unique<Impl>()) {}

ZipReader::~ZipReader() { d_->close(); }

bool ZipReader::open(const QString& path, QString* error, struct stat* opened)
{
    d_->close();
    // Opened here without waiting, and read only as a plain file: a pipe in
    // its place would hold libzip's own open for good, a device never ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    const bool plain = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!plain) {
        // Saved at once, because the close below may change errno.
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        setZipError(error, fd >= 0 ? QStringLiteral("not a file") : QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    // Taken from the open descriptor, so it describes the very file being read even if the path is
    // replaced meanwhile. It is filled before libzip has judged the contents.
    if (opened)
        *opened = info;
    int code = 0;
    d_->archive = zip_fdopen(fd, 0, &code);  // the archive owns the descriptor from here
    if (!d_->archive) {
        ::close(fd);
        // On failure zip_fdopen leaves the descriptor with the caller, which closes it, and gives
        // only a code that has to be turned into an error object for its text.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        setZipError(error, libzipText(&e));
        zip_error_fini(&e);
        return false;
    }
    return true;
}

bool ZipReader::openBytes(const QByteArray& bytes, QString* error)
{
    d_->close();
    // The source must point at the reader's own QByteArray, not at the parameter, which may be
    // gone while entries are still being read.
    d_->bytes = bytes;
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_buffer_create(d_->bytes.constData(), zip_uint64_t(d_->bytes.size()), 0, &e);
    if (source)
        d_->archive = zip_open_from_source(source, ZIP_RDONLY, &e);
    if (!d_->archive) {
        if (source)
            zip_source_free(source);
        setZipError(error, libzipText(&e));
    }
    zip_error_fini(&e);
    return d_->archive != nullptr;
}

int ZipReader::findNoCase(const std::string& name) const
{
    if (!d_->archive)
        return -1;
    // The method is const, yet the first look-up fills the map behind d_, so concurrent look-ups
    // on one reader need a lock outside.
    if (!d_->byName)
        d_->index();
    const auto found = d_->byName->find(lowerAscii(name));
    return found == d_->byName->end() ? -1 : found->second;
}

int ZipReader::count() const
{
    return d_->archive ? int(zip_get_num_entries(d_->archive, 0)) : 0;
}

std::optional<ZipEntryInfo> ZipReader::entry(int index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (!d_->archive || index < 0 || zip_stat_index(d_->archive, zip_uint64_t(index), 0, &st) != 0)
        return std::nullopt;
    // An entry is reported only when all four facts are valid, so no field is filled from an unset
    // value.
    const zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & needed) != needed)
        return std::nullopt;
    ZipEntryInfo info;
    info.name = st.name;
    info.size = qint64(st.size);
    info.compressedSize = qint64(st.comp_size);
    info.method = st.comp_method == ZIP_CM_STORE     ? ZipMethod::Stored
                  : st.comp_method == ZIP_CM_DEFLATE ? ZipMethod::Deflated
                                                     : ZipMethod::Other;
    return info;
}

bool ZipReader::extractToFile(int index, const QString& path, QString* error) const
{
    // A limit of the largest qint64 means no cap of the caller's; the bound by the stated size
    // still holds.
    return extractToFile(index, path, std::numeric_limits<qint64>::max(), error);
}

bool ZipReader::extractToFile(int index, const QString& path, qint64 maxBytes, QString* error) const
{
    return extractToFile(index, holdNow(path), path, maxBytes, error);
}

bool ZipReader::extractToFile(int index, const HeldFile& file, const QString& path, qint64 maxBytes,
                              QString* error) const
{
    if (!d_->archive)
        return false;
    QString why = file.why;
    HeldFolder::Temporary out = file.folder ? file.folder->temporary(file.name, 0666, &why) : HeldFolder::Temporary{};
    if (!out.isOpen()) {
        setZipError(error, "cannot write " + path + ": " + why);
        return false;
    }
    qint64 written = 0;
    bool over = false;
    const bool read = d_->stream(index, error, [&](const char* data, qint64 n) {
        written += n;
        // Counted before writing, so the block that passes the limit is not written. With a limit
        // of 1,500,000, a first full block goes out and a second one, making 2,097,152, stops the
        // stream. A short write stops it as well.
        over = written > maxBytes;
        return !over && ::write(out.fd(), data, std::size_t(n)) == n;
    });
    // The stream only knows that the sink stopped, so the message about the limit is made here.
    if (over) {
        const std::optional<ZipEntryInfo> info = entry(index);
        setZipError(error, tooLargeText(info ? info->name : std::string(), maxBytes));
    }
    if (!read || over)
        return false;  // the temporary goes with `out`
    if (!out.commit(true, &why)) {
        setZipError(error, "cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

std::optional<QByteArray> ZipReader::extractToMemory(int index, qint64 maxBytes, QString* error) const
{
    const std::optional<ZipEntryInfo> info = entry(index);
    if (!info)
        return std::nullopt;
    const auto tooLarge = [&] {
        setZipError(error, tooLargeText(info->name, maxBytes));
        return std::nullopt;
    };
    // Refuses early on the stated size, before memory is reserved for it.
    if (info->size > maxBytes)
        return tooLarge();
    QByteArray bytes;
    bytes.reserve(qsizetype(info->size));
    bool over = false;
    // The directory's size is not trusted: the cap holds for what is read.
    const bool read = d_->stream(index, error, [&](const char* data, qint64 n) {
        over = bytes.size() + n > maxBytes;
        if (!over)
            bytes.append(data, qsizetype(n));
        return !over;
    });
    if (over)
        return tooLarge();
    if (!read)
        return std::nullopt;
    return bytes;
}

bool entryStaysInside(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    // Refuses every name with a colon in second place, "C:x" as well as "C:/x".
    if (name.size() >= 2 && name[1] == ':')
        return false;  // a drive letter
    size_t start = 0;
    // Splits at both separators and compares whole components: "a/../b" is refused at its second
    // part, while "a..b" passes. After a trailing separator `start` equals the size, which substr
    // still accepts, giving an empty last part.
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return true;
}

}  // namespace kvn
