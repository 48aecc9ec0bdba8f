#pragma once
// The Preset History window's reads of the version files, on worker threads
// so that the window never waits on the disk: the version list with the
// rows' notes and input counts, the difference of one version from the show,
// and a version's show for a restore. A new listing supersedes the one under
// way and a new difference the one under way: the older stops early and its
// result is dropped, so an older result never overwrites a newer one.
// Results reach the GUI thread only while the reader stands; the reader
// never waits for its workers, and they are joined when the program is about
// to quit. Requests and results: GUI thread.
#include "ui/workspace/history_difference.h"
#include "ui/workspace/preset_history.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kvn::workspace {

class VersionReads : public QObject {
public:
    explicit VersionReads(QObject* parent);
    ~VersionReads() override;

    // listVersions of `root`, the first `detailed` completed by
    // readVersionInfo.
    void list(const QString& root, int detailed, std::function<void(std::vector<Version>)> done);
    // describeDifference of `version` from the show whose inputs were `now`,
    // or "Unable to read this version.".
    void describe(const Version& version, InputTitles now, std::function<void(const QString&)> done);
    // readRestorePoint of `version`, or nothing and its error's text.
    void readForRestore(const Version& version,
                        std::function<void(std::optional<RestorePoint>, const QString& error)> done);

    // Waits until every read asked for so far has ended and hands their
    // results over (tests). GUI thread.
    static void drain();

private:
    struct Generations;
    std::shared_ptr<Generations> generations_;  // shared with the workers
};

}  // namespace kvn::workspace
