#pragma once
// What an import of the vendor's files carried over and what it could not.
// GUI thread.
#include <QStringList>

namespace kvn::vmixio {

struct Report {
    int inputs = 0;
    QStringList missing;
    QStringList found;
    QStringList notes;
    bool fromCache = false;
};

// The report of the last preset or settings import, replaced by each.
Report& lastImportReport();

}  // namespace kvn::vmixio
