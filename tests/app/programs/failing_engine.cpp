// Kavren with a video engine that cannot start; the error box is closed the
// moment it shows, as an operator would, unless KVN_KEEP_BOXES is set (no
// one there to close it).
#include "app/startup.h"
#include "app/startup_hooks.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {
const bool engineHooked = [] {
    kvn::startupHooks().startEngine = [](QString& error) {
        error = QStringLiteral("No GPU device");
        return false;
    };
    return true;
}();

void closeModalBoxes()
{
    if (qEnvironmentVariableIsSet("KVN_KEEP_BOXES"))
        return;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    timer->start(20);
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(closeModalBoxes)

int main(int argc, char** argv)
{
    return kvn::runKavren(argc, argv);
}
