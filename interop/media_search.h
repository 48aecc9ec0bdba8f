#pragma once
// Finding the media a vendor preset names by the paths of the machine that
// saved it: near the preset file, in a folder named like the path's own,
// in a bounded walk below the preset's folder (names compared without case
// and Unicode composition), or in the folder above it. One MediaSearch per
// import walks the tree once however many references miss. Any thread (it
// reads the file system, within fixed entry limits).
#include "interop/import_report.h"

#include <QString>

#include <map>
#include <optional>
#include <set>

namespace kvn::vmixio {

extern const std::set<QString> audioExtensions;  // lower case, no dot
extern const std::set<QString> imageExtensions;
extern const std::set<QString> videoExtensions;

// Whether the text holds "://".
bool isUrl(const QString& text);

class MediaSearch {
public:
    explicit MediaSearch(QString presetFolder);

    // The file to use for path; empty when none was found. Empty paths,
    // URLs and existing files come back unchanged; a relative path names a
    // file beside the preset, never one in the working folder.
    QString findFile(const QString& path);
    // The folder to use; empty when none was found (also for URLs).
    QString findFolder(const QString& path);

    // A relative path made absolute against the preset's folder; others as they are.
    QString absolute(const QString& path) const;
    // Whether the path leads into a system folder (model/chosen_folders.h)
    // while the preset lies outside them: such a path is never followed.
    bool refused(const QString& path) const;

private:
    using Index = std::map<QString, QString>;  // folded name -> first path within the depth
    const Index& deepIndex(std::optional<Index>& index, bool folders);
    const Index& parentIndex(std::optional<Index>& index, bool folders) const;
    QString inParent(const QString& name, bool folders);

    QString folder_;
    std::optional<Index> files_, folders_;             // below the preset's folder
    mutable std::optional<Index> parentFiles_, parentFolders_;  // in the folder above
};

QString findMediaFile(const QString& path, const QString& presetFolder);
QString findFolder(const QString& path, const QString& presetFolder);

// A media reference of an input being read: the path to use, with the
// report's "missing" or "found" entry. URLs and empty paths pass; a path into
// a system folder gives the empty path and a note.
QString resolveMediaPath(const QString& path, MediaSearch& search, Report& report);
// A folder: found elsewhere gives a "found" entry; none gives the empty path
// and no entry.
QString resolveMediaFolder(const QString& path, MediaSearch& search, Report& report);

}  // namespace kvn::vmixio
