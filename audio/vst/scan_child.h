#pragma once
// The program's scan-child mode, --vst-scan=<path> (or --vst-scan <path>):
// runScanChild is registered with qAddPreRoutine before main, so it runs
// while main constructs the application object. With a path it describes
// that one module in process, writes its answer (scan_output.h) to standard
// output and ends the process at once with exit code 0: no log, settings
// or presets are touched. With no path (or an empty one) it returns and the
// program starts normally.
#include <QString>
#include <QStringList>

namespace kvn::vst {

void runScanChild();

// The module path the arguments (program name first) ask to scan: the
// last "--vst-scan=<path>" or "--vst-scan <path>"; empty when none.
QString scanChildPath(const QStringList& arguments);

}  // namespace kvn::vst
