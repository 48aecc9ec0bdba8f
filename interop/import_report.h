#pragma once
// What an import of the vendor's files carried over and what it could not,
// and the notes of the last preset export. GUI thread.
#include <QString>
#include <QStringList>

namespace kvn::vmixio {

struct Report {
    int inputs = 0;
    QStringList missing;  // the vendor's paths, as written
    QStringList found;    // "<vendor path> → <path used>"
    QStringList notes;
    bool fromCache = false;  // opened from our own show kept in the preset

    // "3 inputs; 2 media files found next to the preset; missing: a, b"
    QString summary() const;
};

// The report of the last preset or settings import, replaced by each.
Report& lastImportReport();
// The last preset export's notes; reset by each export.
Report& lastExportReport();

// The report as lines for the report window.
QString reportDetailText(const Report& report);
// Both reports as one JSON object ("exportNotes", "found", "fromCache",
// "inputs", "missing", "notes"). Throws kvn::ApiError "Unable to write <path>".
void writeReport(const QString& path);

}  // namespace kvn::vmixio
