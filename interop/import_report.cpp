#include "interop/import_report.h"

namespace kvn::vmixio {

Report& lastImportReport() {
    static Report report;
    return report;
}

}  // namespace kvn::vmixio
