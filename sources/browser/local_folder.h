#pragma once
// The folder a Browser page from a file is shown from, held open since it
// was judged, and the files of it the page may read. The folder is opened
// with no link followed anywhere on its path (openat2 with
// RESOLVE_NO_SYMLINKS), and no other account may write it; every file is
// opened from the held folder step by step, never following a link (openat
// with O_NOFOLLOW), through no hidden folder, none of the program's own
// (model/chosen_folders.h, inPrivateFolder) and none another account may
// write, so a link swapped in after the check leads nowhere. A hard link
// names a file that lies elsewhere too, which the name cannot tell: a file
// with more than one name, or whose owner is not the folder's, is not
// handed over. Any thread: the held folder is only read.
#include <QString>
#include <QStringList>
#include <memory>

namespace kvn {

class LocalFolder {
public:
    // Holds the folder at `path`, or null with the reason in `why`.
    static std::shared_ptr<const LocalFolder> open(const QString& path, QString* why);
    ~LocalFolder();
    LocalFolder(const LocalFolder&) = delete;
    LocalFolder& operator=(const LocalFolder&) = delete;

    // The folder's real path when it was opened.
    const QString& path() const { return path_; }
    // Whether `other` holds the same folder (the same one on disk, not only
    // the same path).
    bool sameFolder(const LocalFolder& other) const { return device_ == other.device_ && inode_ == other.inode_; }
    // Whether `other` holds the same folder by the same path, so that its
    // pages load by the same addresses (a page host draws one such folder's).
    bool samePages(const LocalFolder& other) const { return sameFolder(other) && host_ == other.host_; }
    // The host of the addresses the engine loads its files by.
    const QString& host() const { return host_; }

    // The file at `relative` ("a/b.css", decoded, below the folder) opened
    // for reading: a descriptor the caller closes, or -1 with the reason.
    int openFile(const QString& relative, QString* why) const;

private:
    LocalFolder(int fd, QString path, unsigned long long device, unsigned long long inode, unsigned owner);

    // The program's own folders as they stood when the folder was opened
    // (by a path with no link on it): all of it, or these folders below
    // it. Judged then, not by its path later, which another account may
    // have made lead elsewhere since.
    bool allPrivate_ = false;
    QStringList privateBelow_;
    int fd_;
    QString path_;
    QString host_;
    unsigned long long device_;
    unsigned long long inode_;
    unsigned owner_;
};

}  // namespace kvn
