#include "interop/import_report.h"

#include "model/api_error.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace kvn::vmixio {

namespace {

nlohmann::json textArray(const QStringList& texts) {
    nlohmann::json out = nlohmann::json::array();
    for (const QString& t : texts) out.push_back(t.toStdString());
    return out;
}

void appendSection(QStringList& lines, const QString& heading, const QStringList& entries) {
    if (entries.isEmpty()) return;
    lines << QString() << heading;
    for (const QString& e : entries) lines << QStringLiteral("  ") + e;
}

}  // namespace

QString Report::summary() const {
    QStringList parts{QStringLiteral("%1 inputs").arg(inputs)};
    if (!found.isEmpty()) parts << QStringLiteral("%1 media files found next to the preset").arg(found.size());
    if (!missing.isEmpty()) parts << QStringLiteral("missing: ") + missing.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

Report& lastImportReport() {
    static Report report;
    return report;
}

Report& lastExportReport() {
    static Report report;
    return report;
}

QString reportDetailText(const Report& report) {
    QStringList lines{QStringLiteral("Inputs: %1").arg(report.inputs)};
    if (report.fromCache) lines << QStringLiteral("Opened with the Kavren settings saved in this preset.");
    appendSection(lines, QStringLiteral("Media not found (%1):").arg(report.missing.size()), report.missing);
    appendSection(lines, QStringLiteral("Media found next to the preset (%1):").arg(report.found.size()), report.found);
    appendSection(lines, QStringLiteral("Notes:"), report.notes);
    return lines.join(u'\n');
}

void writeReport(const QString& path) {
    const Report& in = lastImportReport();
    const nlohmann::json document = {{"exportNotes", textArray(lastExportReport().notes)},
                                     {"found", textArray(in.found)},
                                     {"fromCache", in.fromCache},
                                     {"inputs", in.inputs},
                                     {"missing", textArray(in.missing)},
                                     {"notes", textArray(in.notes)}};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw ApiError(("Unable to write " + path).toStdString());
    file.write(QByteArray::fromStdString(document.dump(2)));
}

}  // namespace kvn::vmixio
