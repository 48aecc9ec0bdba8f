#pragma once
// What an import of the vendor's files carried over and what it could not,
// and the notes of the last preset export. GUI thread.
#include <QString>
#include <QStringList>

namespace kvn {
struct HeldFile;
}

namespace kvn::vmixio {

// Entries of one kind: the first kNamed as written, and how many there
// were in all, so that a List of 165,000 missing files makes a report of a
// few lines, not one of megabytes.
class ReportEntries {
public:
    static constexpr int kNamed = 100;

    ReportEntries& operator<<(const QString& entry);
    const QStringList& named() const { return named_; }
    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // The named entries, then "… and <n> more" for the rest.
    QStringList lines() const;
    // Whether these are exactly `all` (none left unnamed).
    bool operator==(const QStringList& all) const { return count_ == all.size() && named_ == all; }

private:
    QStringList named_;
    int count_ = 0;
};

struct Report {
    int inputs = 0;
    ReportEntries missing;  // the vendor's paths, as written
    ReportEntries found;    // "<vendor path> → <path used>"
    ReportEntries notes;
    bool fromCache = false;  // opened from our own show kept in the preset

    // "3 inputs; 2 media files found next to the preset; missing: a, b",
    // naming ten missing files at most ("…, j and 164990 more").
    QString summary() const;
};

// The report of the last preset or settings import, replaced by each.
Report& lastImportReport();
// The last preset export's notes; reset by each export.
Report& lastExportReport();

// The report as lines for the report window.
QString reportDetailText(const Report& report);
// Both reports as one JSON object ("exportNotes", "found", "fromCache",
// "inputs", "missing", "notes": the named entries of each list, with
// "foundCount", "missingCount" and "notesCount" for all of them). Throws
// kvn::ApiError "Unable to write <path>".
void writeReport(const QString& path);
// The same into `file`, the folder of `path` held since it was judged.
void writeReport(const HeldFile& file, const QString& path);

}  // namespace kvn::vmixio
