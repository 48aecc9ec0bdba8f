#include "titles/gt_reads.h"

#include "app/log.h"
#include "model/beside_gui.h"
#include "model/json.h"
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

void start(const QString& path, const QString& full);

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
    {
        std::lock_guard lock(r.lock);
        const auto it = r.underWay.find(full);
        if (it != r.underWay.end()) {
            again = it->second.again;
            if (again) {
                it->second.again = false;  // the steps wait for the next read
            } else {
                after = std::move(it->second.after);
                r.underWay.erase(it);
            }
        }
        arrival = r.arrival;
    }
    if (again) {
        start(path, full);
        return;
    }
    if (arrival)
        arrival();
    for (const auto& step : after)
        step();
}

void start(const QString& path, const QString& full)
{
    besideGui([path, full]() -> GuiStep {
        const FileStamp stamp = stampOf(full);
        QString error;
        std::optional<Json> doc;
        try {
            doc = gtTitleDefinition(path, &error);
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

void readGtTitle(const QString& path, bool again)
{
    const QString full = fullPathOf(path);
    Reads& r = reads();
    {
        std::lock_guard lock(r.lock);
        const auto it = r.underWay.find(full);
        if (it != r.underWay.end()) {
            it->second.again = it->second.again || again;
            return;
        }
        if (!again && failedUnchanged(full, stampOf(full)))
            return;
        r.underWay[full];
    }
    start(path, full);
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
