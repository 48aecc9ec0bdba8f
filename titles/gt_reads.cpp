#include "titles/gt_reads.h"

#include "app/log.h"
#include "model/beside_gui.h"
#include "model/json.h"
#include "platform/held_folder.h"
#include "titles/failed_imports.h"
#include "titles/gt_import.h"
#include "titles/templates.h"
#include "titles/title_files.h"

#include <QFileInfo>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kvn::titles {

namespace {

struct Reads {
    std::mutex lock;
    // The reads under way by absolute path, each with the steps that wait
    // for it (GUI thread only) and whether it was asked for again while it
    // ran (it is then read once more after it).
    struct Read {
        std::vector<std::function<void()>> after;
        bool again = false;
        std::shared_ptr<const HeldReadFile> held;  // for the read once more
    };
    std::map<QString, Read> underWay;
    std::function<void()> arrival;
};

Reads& reads()
{
    static Reads* instance = new Reads;  // a reader may finish as the program ends
    return *instance;
}

QString fullPathOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

void start(const QString& path, const QString& full, std::shared_ptr<const HeldReadFile> held);

// GUI thread: the outcome of one read into the template list, then what
// waited for it.
void arrive(const QString& path, const QString& full, const FileStamp& stamp, std::optional<Json> doc,
            const QString& error)
{
    noteImport(full, stamp, doc.has_value());
    if (doc) {
        (*doc)["id"] = gtTemplateId(path);
        addCustom(makeCustom(*doc, path));
    } else {
        logWarning(QStringLiteral("GT title %1 : %2").arg(path, error));
    }
    Reads& r = reads();
    std::vector<std::function<void()>> after;
    std::function<void()> arrival;
    bool again = false;
    std::shared_ptr<const HeldReadFile> held;
    {
        std::lock_guard lock(r.lock);
        const auto it = r.underWay.find(full);
        if (it != r.underWay.end()) {
            again = it->second.again;
            if (again) {
                it->second.again = false;  // the steps wait for the next read
                held = std::move(it->second.held);
            } else {
                after = std::move(it->second.after);
                r.underWay.erase(it);
            }
        }
        arrival = r.arrival;
    }
    if (again) {
        start(path, full, std::move(held));
        return;
    }
    if (arrival)
        arrival();
    for (const auto& step : after)
        step();
}

void start(const QString& path, const QString& full, std::shared_ptr<const HeldReadFile> held)
{
    besideGui([path, full, held = std::move(held)]() mutable -> GuiStep {
        // A read no call held the file for holds it now: a link another
        // account put on its path is not followed.
        QString error;
        if (!held)
            held = HeldReadFile::hold(full, &error);
        const QString from = held ? held->throughDescriptor() : full;
        const FileStamp stamp = stampOf(from);
        std::optional<Json> doc;
        try {
            if (held)
                doc = gtTitleDefinition(path, &error, from);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        return [path, full, stamp, doc = std::move(doc), error]() mutable {
            arrive(path, full, stamp, std::move(doc), error);
        };
    });
}

}  // namespace

bool isGtFile(const QString& path)
{
    return path.endsWith(QLatin1String(".gtzip"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".gtxml"), Qt::CaseInsensitive);
}

std::string gtTemplateId(const QString& path) { return "gt:" + fullPathOf(path).toStdString(); }

void readGtTitle(const QString& path, bool again, std::shared_ptr<const HeldReadFile> held)
{
    const QString full = fullPathOf(path);
    Reads& r = reads();
    {
        std::lock_guard lock(r.lock);
        const auto it = r.underWay.find(full);
        if (it != r.underWay.end()) {
            it->second.again = it->second.again || again || held;
            if (held)
                it->second.held = std::move(held);
            return;
        }
        if (!again && !held && failedUnchanged(full, stampOf(full)))
            return;
        r.underWay[full];
    }
    start(path, full, std::move(held));
}

bool gtTitleBeingRead(const QString& path)
{
    Reads& r = reads();
    std::lock_guard lock(r.lock);
    return r.underWay.contains(fullPathOf(path));
}

bool afterGtTitleRead(const QString& path, std::function<void()> step)
{
    Reads& r = reads();
    std::lock_guard lock(r.lock);
    const auto it = r.underWay.find(fullPathOf(path));
    if (it == r.underWay.end())
        return false;
    it->second.after.push_back(std::move(step));
    return true;
}

void setGtTitleArrival(std::function<void()> arrival)
{
    Reads& r = reads();
    std::lock_guard lock(r.lock);
    r.arrival = std::move(arrival);
}

}  // namespace kvn::titles
