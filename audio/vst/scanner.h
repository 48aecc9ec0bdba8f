#pragma once
// Describes one VST3 module without putting the program at risk: from the
// module information file it carries, else by loading it in a child
// process (the program itself in its scan mode, --vst-scan=<path>), and
// only when no child can be started inside this process. Scan worker
// thread: these calls wait for the child.
#include "audio/vst/scan_records.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <string>

namespace kvn::vst {

// The module's record, with its path and its moduleMtime; a failed scan is
// a record with ok false and the reason in `error`. A set `cancel` ends a
// running child at once (the record then means nothing).
ModuleRecord scanModule(const std::string& path, int timeoutMs, const std::atomic<bool>* cancel = nullptr);

// Fills `record` from "<path>/Contents/Resources/moduleinfo.json" (JSON
// with comments) and returns true; false, leaving it, when the file is
// missing or unusable: no JSON object, no "Classes" array, or a value of
// the wrong type.
bool readModuleInfo(const std::string& path, ModuleRecord& record);
// The same from the file's bytes (at most 4 MiB are read from a file).
bool readModuleInfoText(const QByteArray& text, ModuleRecord& record);

// Starts the scan child on the path and reads its answer. `started` is
// false when the child could not be started (the record then means
// nothing). Failures: "Timed out while scanning", "The plugin crashed while
// scanning", "The scanner returned no result (exit code N)", "Invalid
// scanner output" (no JSON record after the marker, or more than 16 MiB of
// output).
ModuleRecord scanInChild(const std::string& path, int timeoutMs, bool& started,
                         const std::atomic<bool>* cancel = nullptr);

// Loads the module here and reads its factory; the module is unloaded
// again unless someone else holds it.
ModuleRecord scanInProcess(const std::string& path);

// The windowless Qt platform the child is started with: "minimal", else
// "offscreen", else empty (the child's environment is left alone). Found
// once per process.
QString scanPlatformName();

// The program started as the scan child: this executable unless set (tests
// start the real program from their own, or one that cannot start).
void setScanProgram(const QString& program);

}  // namespace kvn::vst
