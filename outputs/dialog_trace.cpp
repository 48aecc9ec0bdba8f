// KVN_OUTPUTS_DIALOG="<dialog>[,<picture>]": opens that dialog 2.5 s after
// start-up and, 1.2 s later, saves and closes every open dialog, for
// automated pictures of the output windows.
#include "app/module_registry.h"
#include "outputs/outputs.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace kvn {

namespace {

void captureDialogs(const QStringList& items)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        const bool saved = items.size() >= 2 && dialog->grab().save(items[1]);
        std::printf("[outputs-dialog] %s %s\n", dialog->windowTitle().toUtf8().constData(),
                    saved ? "saved" : "not saved");
        std::fflush(stdout);
        dialog->close();
    }
}

}  // namespace

void Outputs::scheduleDialogTrace()
{
    const QString value = qEnvironmentVariable("KVN_OUTPUTS_DIALOG");
    if (value.isEmpty())
        return;
    const QStringList items = value.split(QLatin1Char(','));  // empty parts kept
    QTimer::singleShot(2500, this, [items] {
        QTimer::singleShot(1200, QCoreApplication::instance(), [items] { captureDialogs(items); });
        openDialog(items.first().toStdString());
    });
}

}  // namespace kvn
