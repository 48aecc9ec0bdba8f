// Export and Import as the Data Sources window offers them: the file
// dialogs, the toasts and the warnings.
#include "app/startup_hooks.h"
#include "model/bounded_file.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"
#include "titles/datasources/list_file.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"

#include <QFile>
#include <QFileDialog>

namespace kvn {

namespace {
// A list of data sources is a few KB of settings.
constexpr qint64 kMaxListFileBytes = qint64(4) << 20;
}  // namespace

// Shares its name with the list-file function called below; the argument types pick the overload.
// This one talks to the user, the other writes the file.
void exportDataSources(DataSources& manager, QWidget* parent)
{
    const QString path = askSaveFileName(parent, QStringLiteral("Export Data Sources"),
                                         QStringLiteral("DataSources.json"),
                                         QStringLiteral("Data Sources (*.json)"));
    // With no path there is nothing to report, so neither a toast nor a warning appears.
    if (path.isEmpty())
        return;
    QString error;
    if (!exportDataSources(manager.store().state.dataSources, path, &error)) {
        showWarning(QStringLiteral("Unable to export data sources: %1").arg(error), QStringLiteral("Kavren"));
        return;
    }
    requestToast(QStringLiteral("Data Sources exported"), 2500);
}

void importDataSources(DataSources& manager, QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Import Data Sources"), QString(),
                                                      QStringLiteral("Data Sources (*.json);;All Files (*)"));
    // Qt returns a null string when the dialog is cancelled.
    if (path.isEmpty())
        return;
    QString why;
    // The limit is 4 × 1048576 = 4194304 bytes, and it bounds what the JSON parser below is
    // handed.
    const std::optional<QByteArray> file = tryReadBoundedFile(path, kMaxListFileBytes, &why);
    if (!file) {
        showWarning(QStringLiteral("Unable to import data sources: %1").arg(why), QStringLiteral("Kavren"));
        return;
    }
    const DataSourceImport result = importDataSources(manager, *file);
    // The error text alone tells failure from success. The count cannot: it may be above zero
    // after a failure, and zero after a success when the file has no usable record.
    if (!result.error.isEmpty()) {
        showWarning(QStringLiteral("Unable to import data sources: %1").arg(result.error), QStringLiteral("Kavren"));
        return;
    }
    // Only a count of exactly 1 drops the plural: "Imported 1 Data Source", but "Imported 0 Data
    // Sources".
    requestToast(QStringLiteral("Imported %1 Data Source%2")
                     .arg(result.appended)
                     .arg(result.appended == 1 ? QString() : QStringLiteral("s")),
                 2500);
}

}  // namespace kvn
