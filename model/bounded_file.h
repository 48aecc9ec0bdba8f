#pragma once
// Files from users and peers, read whole under a byte cap: only a plain file
// (never a pipe, a device or a folder, which could block a reader or never
// end), refused unread when it is larger than its reader's cap, so that no
// reader holds more than it can use. The caps are listed in docs/limits.md.
// Any thread.
#include <QByteArray>
#include <QString>

class QFile;
#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace kvn {

// A cap as users read it: "64 MB", "1 KB", else "<n> bytes".
std::string byteCapText(std::int64_t bytes);

// The file's bytes. Throws std::runtime_error with "Unable to open <path>"
// when it does not open, ": not a file" after it when it is no plain file,
// ": the file is larger than <cap>" past the cap (also when it grows past
// the cap while it is read). `othersFile`, when given, says whether the
// bytes may be another account's: the file belongs to another user, or
// any user, or a group other than this user's own, may write it (judged
// on the descriptor read; model/caller.h, fileSetter).
QByteArray readBoundedFile(const QString& path, std::int64_t cap, bool* othersFile = nullptr);

// Whether the bytes of a file of that status may be another account's, as
// `othersFile` says.
bool othersFileStatus(const struct stat& info);

// The same with the message in `error` and no bytes.
std::optional<QByteArray> tryReadBoundedFile(const QString& path, std::int64_t cap, QString* error = nullptr,
                                             bool* othersFile = nullptr);

// Whether `path` names a plain file (after links) of at most `cap` bytes;
// the message as readBoundedFile gives it in `error` when not.
bool boundedFileAllowed(const QString& path, std::int64_t cap, QString* error = nullptr);

// Whether `path` names a plain file (after links), of any size: a pipe or a
// device could hold a reader (Qt's image readers among them) for good.
bool isPlainFile(const QString& path);

// Opens `file` on `path` for reading when it names a plain file (after
// links), judged on the descriptor itself and never waiting; false with the
// message as readBoundedFile gives it in `error` when not. For readers that
// take part of a file or stream it.
bool openPlainFile(QFile& file, const QString& path, QString* error = nullptr);

// What becomes of a copy an earlier start set aside.
enum class EarlierBad {
    Replaced,  // the new one takes its name (settings: the last damage is the one to look at)
    Kept,      // the new one takes the first free name (a show: each one kept)
};

// Moves what stands at `path` (a pipe, a device's link, a folder, a file
// that cannot be used) to path + ".bad", in place of an earlier one
// (".bad2" … ".bad10" when that one cannot be replaced: a folder with
// something in it), and makes it owner-only unless it is a link (a change
// would reach what it points to); the name it now has, empty when it stayed. For the files a
// start reads: kept for a look, out of the way of the next read. With
// EarlierBad::Kept it takes the first of ".bad", ".bad2" … ".bad10" where
// nothing stands, and once all ten are taken the one changed longest ago.
QString setAsideAsBad(const QString& path, EarlierBad earlier = EarlierBad::Replaced);

}  // namespace kvn
