#pragma once
// A folder held open since it was judged, and every file written beneath it.
// The folder is opened once and its descriptor kept; each file, temporary
// and subfolder below it is then made through that descriptor, with no
// link followed at any step and nothing leading out of it (openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS), so that a link another account
// puts on the folder's path, or inside it, after it was judged leads
// nowhere. New files are made O_CREAT | O_EXCL; a whole file goes through a
// temporary beside it ("<name>.tmp-XXXXXX") renamed over its name in the
// same folder (renameat), so a reader sees the old file or the whole new
// one, and a failure leaves no temporary behind.
//
// A relative name ("a/b.png") is a path below the folder: no empty, "." or
// ".." part. Any thread: a held folder is only read.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QIODevice;

namespace kvn {

class HeldFolder;
using HeldFolderPtr = std::shared_ptr<const HeldFolder>;

class HeldFolder : public std::enable_shared_from_this<HeldFolder> {
public:
    // The folder at the absolute `path` as its path leads now, the links on
    // the way followed when this user or root owns them (never one another
    // account made: "a link another account made stands on its path"), or
    // null with the system's reason alone in `why`.
    static HeldFolderPtr open(const QString& path, QString* why = nullptr);
    // The folder at the absolute `path` with no link followed at any step
    // (openat2 with RESOLVE_NO_SYMLINKS), or null with errno set.
    static HeldFolderPtr openWithoutLinks(const QString& path);
    // The nearest folder of `path` (made clean; a relative one in the
    // working folder) that exists, held, and the names below it that do not
    // exist yet ("" when `path` itself is held); null with the system's
    // reason when none can be. Named in messages as `path` names it.
    struct Nearest;
    static Nearest openNearest(const QString& path, QString* why = nullptr);

    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return fd_; }
    // Its path when it was held, as the kernel names the folder (no link on
    // it); empty when the kernel could not name it (removed since).
    const QString& path() const { return path_; }
    // Its path as it was named, for messages.
    const QString& shown() const { return shown_; }
    // `relative` as another process of this user reaches it through this
    // program's descriptor of the folder ("/proc/<pid>/fd/<n>/<relative>",
    // the folder itself when empty): the kernel leads it to the held folder
    // whatever became of its path. Valid only while the folder is held.
    QString throughDescriptor(const QString& relative = {}) const;
    // The device and inode: the same folder, whatever its path.
    bool sameFolder(const HeldFolder& other) const { return device_ == other.device_ && inode_ == other.inode_; }

    // The folder `relative` beneath, each missing step made (mode 0777 less
    // the umask) when `make`; null with the reason.
    HeldFolderPtr folder(const QString& relative, bool make, QString* why = nullptr) const;
    // `relative` opened beneath with `flags` (O_WRONLY | O_CREAT | O_EXCL for
    // a new file; O_CLOEXEC and O_NOCTTY are added): a descriptor the caller
    // closes, or -1 with errno set and the reason.
    int openFile(const QString& relative, int flags, mode_t mode = 0600, QString* why = nullptr) const;
    // Whether anything, a link too, stands at `relative` (its folders
    // followed beneath as openFile does).
    bool taken(const QString& relative) const;
    // Whether a folder (not a link to one) stands at `relative`.
    bool isFolder(const QString& relative) const;
    // Removes the file (not a folder) at `relative`.
    bool remove(const QString& relative) const;
    // Removes the folder at `relative` and everything in it, following no
    // link (a link in it is removed itself); true when none is left there.
    bool removeFolder(const QString& relative) const;
    // Free bytes of the folder's disk for this user; -1 when unknown.
    qint64 freeBytes() const;

    // A file being written beside `relative`, which commit() puts in its
    // place; destroyed uncommitted, it is removed.
    class Temporary {
    public:
        Temporary() = default;
        ~Temporary();
        Temporary(Temporary&& other) noexcept;
        Temporary& operator=(Temporary&& other) noexcept;
        bool isOpen() const { return fd_ >= 0; }
        int fd() const { return fd_; }
        // Flushes the file to disk and renames it over its name (replacing
        // whatever stood there, a link too, never what a link leads to),
        // or links it there only when no file is (`replace` false: false
        // with `why` empty when one is). The descriptor is closed.
        bool commit(bool replace = true, QString* why = nullptr);

    private:
        friend class HeldFolder;
        HeldFolderPtr folder_;  // the folder the temporary lies in
        QByteArray temp_;
        QByteArray name_;
        int fd_ = -1;
    };
    Temporary temporary(const QString& relative, mode_t mode, QString* why = nullptr) const;

    // `data` as the whole file `relative` (Temporary, committed). On failure
    // the file is untouched and `why` says why (a failed write by the
    // system's reason alone: "No space left on device").
    bool writeWhole(const QString& relative, const QByteArray& data, mode_t mode, QString* why = nullptr) const;
    // The same only when no file is at `relative`: false with `why` empty
    // when one is.
    bool createWhole(const QString& relative, const QByteArray& data, mode_t mode, QString* why = nullptr) const;
    // A write cut short (the process killed) leaves "<name>.tmp-XXXXXX"
    // beside `relative`; removes exactly those.
    void removeStaleTemporaries(const QString& relative) const;

private:
    HeldFolder(int fd, QString shown);
    QString shownBelow(const QString& relative) const;
    bool placeWhole(const QString& relative, const QByteArray& data, mode_t mode, bool replace, QString* why) const;
    // The folder holding the last name of `relative` and that name.
    HeldFolderPtr parentOf(const QString& relative, QByteArray* name, QString* why) const;

    int fd_;
    QString path_;
    QString shown_;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

// A file held since it was judged, for a reader that reads it later: an
// O_PATH descriptor of the file at an absolute path, reached as
// HeldFolder::open reaches a folder (the links on its way and one at its
// name followed only when this user or root owns them). A reader opens it
// by throughDescriptor(), which the kernel leads to the file held whatever
// became of its path since. Any thread.
class HeldReadFile {
public:
    // Null with the system's reason, or "a link another account made stands
    // on its path", in `why`.
    static std::shared_ptr<const HeldReadFile> hold(const QString& path, QString* why = nullptr);
    ~HeldReadFile();
    HeldReadFile(const HeldReadFile&) = delete;
    HeldReadFile& operator=(const HeldReadFile&) = delete;

    // "/proc/<pid>/fd/<n>": valid while this is held.
    QString throughDescriptor() const;

private:
    explicit HeldReadFile(int fd) : fd_(fd) {}
    int fd_;
};

// The absolute `path` opened as a folder (`flags` with O_DIRECTORY added)
// with no link followed at any step: openat2's RESOLVE_NO_SYMLINKS, or one
// name at a time with O_NOFOLLOW where the kernel lacks it. -1 with errno.
int openFolderWithoutLinks(const QByteArray& path, int flags);

struct HeldFolder::Nearest {
    HeldFolderPtr folder;
    QString rest;
};

// One file of a held folder: the folder and the file's name below it ("d/x.png":
// folders that do not exist yet are made beneath the held one).
struct HeldFile {
    HeldFolderPtr folder;
    QString name;
    QString why;  // without a folder: why it could not be held
};
// The folder of the file `path` as its path leads now (its nearest folder
// that exists, openNearest), for a file nobody judges (this user's own
// choice, the harness): none, with the system's reason, when it cannot be
// opened.
HeldFile holdNow(const QString& path);
// `file` with the folders on its name made beneath its folder: the folder
// it lies in and its last name; no folder, with the reason, when one
// cannot be made.
HeldFile withFoldersMade(const HeldFile& file);

// The whole file `relative` of `folder` as `write` writes it into a device
// on a Temporary: put in place only when `write` answers true and every
// byte reached the file.
bool saveThrough(const HeldFolder& folder, const QString& relative, mode_t mode,
                 const std::function<bool(QIODevice& file)>& write, QString* why = nullptr);

}  // namespace kvn
