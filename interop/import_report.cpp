/*
 * Gathers what an import or export has to tell the user and renders it as a one-line summary, as
 * indented text or as JSON in a file. One function-static Report holds the last import's results
 * and another the last export's; the renderers only read them. A list keeps its first entries as
 * text and a count of all, so the texts stay short while the numbers stay true.
 */
#include "interop/import_report.h"

#include "platform/held_folder.h"

#include "model/api_error.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace kvn::vmixio {

namespace {

// The missing files a summary names, the log line among its readers.
constexpr int kNamedInSummary = 10;

// Takes the named entries only, without the closing "more" line, so a reader of the JSON needs the
// separate counts to see that a list was cut.
nlohmann::json textArray(const ReportEntries& entries) {
    nlohmann::json out = nlohmann::json::array();
    for (const QString& t : entries.named()) out.push_back(t.toStdString());
    return out;
}

void appendSection(QStringList& lines, const QString& heading, const ReportEntries& entries) {
    if (entries.isEmpty()) return;
    lines << QString() << heading;
    for (const QString& e : entries.lines()) lines << QStringLiteral("  ") + e;
}

QString andMore(int more) { return QStringLiteral("\u2026 and %1 more").arg(more); }

}  // namespace

ReportEntries& ReportEntries::operator<<(const QString& entry) {
    // The count grows even when the text is dropped: after 165 entries named_ holds 100 and count_
    // is 165, which lines() ends with "… and 65 more".
    if (named_.size() < kNamed) named_ << entry;
    ++count_;
    return *this;
}

QStringList ReportEntries::lines() const {
    QStringList out = named_;
    if (count_ > named_.size()) out << andMore(count_ - int(named_.size()));
    return out;
}

QString Report::summary() const {
    QStringList parts{QStringLiteral("%1 inputs").arg(inputs)};
    if (!found.isEmpty()) parts << QStringLiteral("%1 media files found next to the preset").arg(found.count());
    if (!missing.isEmpty()) {
        // With 12 missing files this names ten and adds " and 2 more". The remainder comes from
        // count(), so entries that were dropped past kNamed are included.
        const QStringList named = missing.named().mid(0, kNamedInSummary);
        QString text = QStringLiteral("missing: ") + named.join(QStringLiteral(", "));
        if (missing.count() > named.size()) text += QStringLiteral(" and %1 more").arg(missing.count() - int(named.size()));
        parts << text;
    }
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
    appendSection(lines, QStringLiteral("Media not found (%1):").arg(report.missing.count()), report.missing);
    appendSection(lines, QStringLiteral("Media found next to the preset (%1):").arg(report.found.count()), report.found);
    appendSection(lines, QStringLiteral("Notes:"), report.notes);
    return lines.join(u'\n');
}

void writeReport(const QString& path) { writeReport(holdNow(path), path); }

void writeReport(const HeldFile& file, const QString& path) {
    const Report& in = lastImportReport();
    const nlohmann::json document = {{"exportNotes", textArray(lastExportReport().notes)},
                                     {"found", textArray(in.found)},
                                     {"foundCount", in.found.count()},
                                     {"fromCache", in.fromCache},
                                     {"inputs", in.inputs},
                                     {"missing", textArray(in.missing)},
                                     {"missingCount", in.missing.count()},
                                     {"notes", textArray(in.notes)},
                                     {"notesCount", in.notes.count()}};
    // A null folder and a failed write end in the same error, so the caller sees one kind of
    // failure.
    if (!file.folder || !file.folder->writeWhole(file.name, QByteArray::fromStdString(document.dump(2)), 0600))
        throw ApiError(("Unable to write " + path).toStdString());
}

}  // namespace kvn::vmixio
