#pragma once
// ZIP archives, as far as bundles need them: a new archive of stored files and
// deflated buffers, and reading entries back one by one, streamed to disk or
// into a capped buffer. Entry names are UTF-8.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace kvn {

enum class ZipMethod { Stored, Deflated, Other };

struct ZipEntryInfo {
    std::string name;
    qint64 size = 0;            // uncompressed, as the archive's directory says
    qint64 compressedSize = 0;
    ZipMethod method = ZipMethod::Other;
};

struct HeldFile;

// Builds an archive in a temporary beside its name, in the folder held for
// it (platform/held_folder.h), and puts it in place (mode 0600) only when
// it is complete: a failure, or a writer destroyed before finish, leaves an
// earlier file there as it was.
class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // The archive `file`, named `path` in messages.
    bool create(const HeldFile& file, const QString& path, QString* error = nullptr);
    // The archive at `path`, its folder held as the path leads now.
    bool create(const QString& path, QString* error = nullptr);
    // The file at `source`, uncompressed; its bytes are streamed in by finish.
    bool addFileStored(const std::string& name, const QString& source, QString* error = nullptr);
    // `data` deflated at level 1 (the fastest).
    bool addBufferDeflated(const std::string& name, const QByteArray& data, QString* error = nullptr);
    // Writes the entries in the order added and puts the archive in place.
    bool finish(QString* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // False when the file cannot be read or is no ZIP archive. `opened`,
    // when given, gets the status of the file as it was opened.
    bool open(const QString& path, QString* error = nullptr, struct stat* opened = nullptr);
    // The archive held in `bytes` (kept by the reader); false when it is no
    // ZIP archive.
    bool openBytes(const QByteArray& bytes, QString* error = nullptr);
    // The index of the entry named `name`, ASCII letters compared without
    // regard to case (the first of a name); -1 when there is none. The
    // first look-up makes an index of every name, so that each costs the
    // same however many entries there are.
    int findNoCase(const std::string& name) const;
    int count() const;
    std::optional<ZipEntryInfo> entry(int index) const;
    // Streams the entry into the file at `path` in small blocks; the file is
    // replaced only by a complete, checksum-verified copy.
    bool extractToFile(int index, const QString& path, QString* error = nullptr) const;
    // The same, stopped and refused once more than `maxBytes` came out,
    // whatever the archive's directory says of the entry.
    bool extractToFile(int index, const QString& path, qint64 maxBytes, QString* error) const;
    // The same into `file` of its held folder (named `path` in messages).
    bool extractToFile(int index, const HeldFile& file, const QString& path, qint64 maxBytes, QString* error) const;
    // The entry's bytes; nullopt when it cannot be read or holds more than `maxBytes`.
    std::optional<QByteArray> extractToMemory(int index, qint64 maxBytes, QString* error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// True when extracting `name` into a folder stays inside it: not absolute, no
// drive letter, no ".." component (backslashes count as separators).
bool entryStaysInside(std::string_view name);

}  // namespace kvn
