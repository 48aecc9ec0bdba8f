/*
 * Obtains a module's record by the least risky way that works. scanModule tries the module
 * information file, then a child process, and loads the module in this process only when the child
 * did not start. The child's end decides the outcome: a normal exit or a crash goes to
 * readScanAnswer, the other ends become failed records here. The program to start is shared state
 * behind a mutex.
 */
#include "audio/vst/scanner.h"

#include "audio/vst/child_process.h"
#include "audio/vst/module_search.h"
#include "audio/vst/scan_output.h"
#include "audio/vst/vst3/class_id.h"
#include "audio/vst/vst3/module.h"

#include <QCoreApplication>
#include <QDir>
#include <mutex>

namespace kvn::vst {

namespace {
// Guards scanProgram, which may be set on one thread while a scan on another reads it.
std::mutex programMutex;
QString scanProgram;

QString childProgram()
{
    std::lock_guard lock(programMutex);
    return scanProgram.isEmpty() ? QCoreApplication::applicationFilePath() : scanProgram;
}

bool holds(const QString& folder, const char* pattern)
{
    return !QDir(folder).entryList({QLatin1String(pattern)}, QDir::Files).isEmpty();
}
}  // namespace

void setScanProgram(const QString& program)
{
    std::lock_guard lock(programMutex);
    scanProgram = program;
}

QString scanPlatformName()
{
    // Initialised on the first call and kept for the process, so library paths added later have no
    // effect. The order of the paths counts first: an offscreen plug-in in an earlier folder is
    // taken before a minimal one in a later folder.
    static const QString name = [] {
        for (const QString& path : QCoreApplication::libraryPaths()) {
            const QString platforms = path + QStringLiteral("/platforms");
            if (holds(platforms, "*qminimal*"))
                return QStringLiteral("minimal");
            if (holds(platforms, "*qoffscreen*"))
                return QStringLiteral("offscreen");
        }
        return QString();
    }();
    return name;
}

ModuleRecord scanInProcess(const std::string& path)
{
    ModuleRecord record;
    record.path = path;
    record.method = kMethodInProcess;
    try {
        std::string error;
        const std::shared_ptr<vst3::Module> module = vst3::Module::load(path, error);
        if (!module) {
            record.error = error.empty() ? "Could not load the module" : error;
            return record;
        }
        // Read once before the loop as the fallback for classes that name no vendor of their own.
        const std::string factoryVendor = module->factoryInfo().vendor;
        for (const vst3::ClassInfo& c : module->classInfos())
            record.classes.push_back({c.name, c.vendor.empty() ? factoryVendor : c.vendor, vst3::uidText(c.id),
                                      c.category, c.subCategoriesText(), c.version, c.sdkVersion});
        // Set only after every class was read, so an exception half-way cannot leave a record
        // marked ok.
        record.ok = true;
    } catch (...) {
        // A plug-in's exception ends its description, not the scan.
        record.classes.clear();
        record.ok = false;
        record.error = "Could not load the module";
    }
    return record;
}

ModuleRecord scanInChild(const std::string& path, int timeoutMs, bool& started, const std::atomic<bool>* cancel)
{
    std::vector<std::pair<QString, QString>> environment{
        {QStringLiteral("QT_MAC_DISABLE_FOREGROUND_APPLICATION_TRANSFORM"), QStringLiteral("1")}};
    if (const QString platform = scanPlatformName(); !platform.isEmpty())
        environment.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), platform);
    ChildLimits limits;
    limits.timeoutMs = timeoutMs;
    limits.cancel = cancel;
    const ChildRun run = runChild(childProgram(), {QStringLiteral("--vst-scan=") + QString::fromStdString(path)},
                                  environment, limits);
    // Tells the caller whether the plug-in may already have run; only NotStarted leaves the
    // in-process way open.
    started = run.end != ChildEnd::NotStarted;
    ModuleRecord failed;
    failed.path = path;
    failed.method = kMethodChild;
    switch (run.end) {
    case ChildEnd::NotStarted:
        return failed;
    case ChildEnd::TimedOut:
        failed.error = "Timed out while scanning";
        return failed;
    case ChildEnd::Cancelled:
        failed.error = "Cancelled";
        return failed;
    case ChildEnd::TooMuchOutput:
        failed.error = "Invalid scanner output";
        return failed;
    case ChildEnd::Crashed:
    case ChildEnd::Exited:
        break;
    }
    return readScanAnswer(path, run.output, run.end == ChildEnd::Crashed, run.exitCode);
}

ModuleRecord scanModule(const std::string& path, int timeoutMs, const std::atomic<bool>* cancel)
{
    ModuleRecord record;
    record.path = path;
    record.mtime = moduleMtime(path);
    if (readModuleInfo(path, record))
        return record;
    bool started = false;
    ModuleRecord scanned = scanInChild(path, timeoutMs, started, cancel);
    // A crash or a time-out does not lead here: loading such a module in this process could bring
    // the same failure into the program.
    if (!started)
        scanned = scanInProcess(path);
    scanned.path = path;
    // This is the time read before the scan. If the module is replaced while it is being scanned,
    // the record carries the old time, no longer matches the file and is scanned again in the next
    // pass.
    scanned.mtime = record.mtime;
    return scanned;
}

}  // namespace kvn::vst
