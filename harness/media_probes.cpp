// Test hooks the media checks read the running program through: pictures
// of engine views saved as PNG files (for the runner's pixel judge) and the
// XML state with its meters.
//   kvn.hook("snapshotPng", "out.png")         the programme, read back now
//   kvn.hook("snapshotPng", "preview|p.png")  another view (a snapshot source name)
//   kvn.hook("stateXml")                       the XML state document
//   kvn.hook("stateJson")                      the /statejson document
#include "app/test_hooks.h"
#include "remote/snapshot.h"
#include "remote/state_json.h"
#include "remote/state_xml.h"

#include <QImage>
#include <QString>

namespace kvn {

namespace {

std::string snapshotPng(const std::string& arg)
{
    const QString text = QString::fromStdString(arg);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const std::string source = bar < 0 ? "output" : text.left(bar).toStdString();
    const QString file = bar < 0 ? text : text.mid(bar + 1);
    if (file.isEmpty())
        return "failed: no file name";
    // Wider than any production: read back now, not from a capture ring
    // whose pictures may be some frames old.
    const QImage picture = net::snapshotImage(source, 3840);
    if (picture.isNull())
        return "failed: no picture";
    return picture.convertToFormat(QImage::Format_RGB32).save(file, "PNG") ? "ok" : "failed: not written";
}

const bool mediaProbesRegistered = [] {
    registerTestHook("snapshotPng", snapshotPng);
    registerTestHook("stateXml", [](const std::string&) { return net::stateXml(); });
    registerTestHook("stateJson", [](const std::string&) { return net::stateJson(); });
    return true;
}();

}  // namespace

}  // namespace kvn
