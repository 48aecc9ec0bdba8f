#include "audio/vst/scan_child.h"

#include "audio/vst/scan_output.h"
#include "audio/vst/scanner.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace kvn::vst {

namespace {
struct ScanChildRegistration {
    ScanChildRegistration() { qAddPreRoutine(runScanChild); }
};
}  // namespace

QString scanChildPath(const QStringList& arguments)
{
    static const QString option = QStringLiteral("--vst-scan");
    QString path;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith(option + QLatin1Char('=')))
            path = a.mid(option.size() + 1);
        else if (a == option && i + 1 < arguments.size())
            path = arguments[++i];
    }
    return path;
}

void runScanChild()
{
    const QString path = scanChildPath(QCoreApplication::arguments());
    if (path.isEmpty())
        return;
    const std::string answer = scanAnswer(scanInProcess(path.toStdString()));
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fflush(stdout);
    _exit(0);
}

// Before main: the check must run inside the application object's
// construction, before start-up opens the log or reads the settings.
const ScanChildRegistration registerScanChild;

}  // namespace kvn::vst
