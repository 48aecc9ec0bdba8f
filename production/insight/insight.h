#pragma once
// The insight module's as-run half: the "As-Run Log" functions, the web
// route "asrun", the marker painter over the Output monitor, the dialogs
// and window entries of the "Insight" group, and the As-Run Log window with
// its screen-time chart and the YouTube Chapters dialog. GUI thread.
#include "app/http_routes.h"
#include "production/insight/asrun_types.h"

#include <QRectF>
#include <QString>

#include <string>

class QPainter;

namespace kvn {
struct ModuleContext;
}

namespace kvn::asrun {
class Log;
}

namespace kvn::insight {

// Registers everything above in the context and starts the process log.
void initAsRun(const ModuleContext& context);

// The document of an export kind ("csv", "edl", "fcpxml", "chapters",
// "screentime") for a range; false for any other kind.
bool exportDocument(const asrun::Log& log, const std::string& kind, asrun::RangeKind range, std::string& document);
// Where an export called with `value` is written: the default path when it
// is empty; otherwise it must end in ".<extension>" and hold no ".."
// segment (ApiError), and a relative name lies in the export folder.
std::string exportTarget(const asrun::Log& log, const std::string& value, const std::string& label,
                         const std::string& extension);
// A named export file's path as exportTarget places it, unchecked: an
// absolute one as it is, else in the export folder.
std::string exportPlace(const asrun::Log& log, const std::string& value);
// The export folder: the option, else the recording folder, else Documents.
std::string exportFolder(const asrun::Log& log);

// GET /asrun[/<kind>][?range=…]: an export document, else the newest 1000
// events as JSON.
HttpReply asRunRoute(const asrun::Log& log, const HttpRequest& request);
// The newest marker for 2 s, over the Output monitor only.
void paintMarkerOverlay(const asrun::Log& log, QPainter& painter, const QRectF& rect, bool isOutput);

// The windows (asrun_window.cpp, chapters_dialog.cpp).
void openAsRunLog(asrun::Log& log, const QString& tab);
void openYoutubeChapters(asrun::Log& log, asrun::RangeKind range);
// "%1:%2:%3" of the whole seconds, hours not limited to two digits.
QString durationText(double ms);

}  // namespace kvn::insight
