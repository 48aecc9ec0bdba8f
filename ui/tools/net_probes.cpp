/*
 * Picks three probe addresses out of a speed-test service's JSON answer and sets the upload's size
 * to the number of bytes the tester sends; whatever is absent comes out as an empty string.
 */
#include "ui/tools/net_probes.h"

#include "model/qt_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kvn {

NetProbes readProbeList(const QByteArray& body)
{
    const QJsonDocument json = readQtJson(body);
    NetProbes probes{probeUrl(json, QStringLiteral("latency"), QStringLiteral("/ping")),
                     probeUrl(json, QStringLiteral("download"), QStringLiteral("/probes/50mb")),
                     probeUrl(json, QStringLiteral("upload"), QStringLiteral("/upload?"))};
    static const QRegularExpression size(QStringLiteral("size=\\d+"));
    // "size=1000" becomes "size=8388608". An empty address, or one without the parameter, passes
    // through unchanged.
    probes.upload.replace(size, QStringLiteral("size=%1").arg(kUploadBytes));
    return probes;
}

QString probeUrl(const QJsonDocument& json, const QString& group, const QString& needle)
{
    // A missing key or a wrong type gives an empty object or array at each step, so malformed
    // input ends in a loop that does not run.
    const QJsonArray probes = json.object().value(group).toObject().value(QStringLiteral("probes")).toArray();
    for (const QJsonValue& probe : probes) {
        const QString url = probe.toObject().value(QStringLiteral("url")).toString();
        if (url.contains(needle) && !url.contains(QLatin1String("timeout=")))
            return url;
    }
    return {};
}

}  // namespace kvn
