/*
 * Builds a fresh window from the shared import report, with a headline on missing media above the
 * detail text, and closes the one from an earlier call first. The texts are copied into the
 * widgets, so an open window does not follow later changes to the report.
 */
#include "interop/import_report_window.h"

#include "interop/import_report.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn::vmixio {

void showImportReport() {
    // QPointer turns null by itself when the window is destroyed, so the close() below cannot
    // reach a deleted object.
    static QPointer<Window> open;
    if (open) open->close();
    const Report& report = lastImportReport();
    auto* window = new Window(QStringLiteral("vMix Preset Import"), 640, 420, mainWindow(), true);
    window->setObjectName(QStringLiteral("vmixImportReport"));
    const QString headline =
        report.missing.isEmpty()
            ? QStringLiteral("All media of the %1 inputs was found.").arg(report.inputs)
            : QStringLiteral("%1 media file(s) could not be found. The inputs keep the vMix path; use Input Settings to pick the file.")
                  .arg(report.missing.count());
    auto* label = new QLabel(headline, window->body);
    label->setWordWrap(true);
    window->bodyLayout->addWidget(label, 0);
    auto* detail = new QPlainTextEdit(reportDetailText(report), window->body);
    detail->setReadOnly(true);
    detail->setLineWrapMode(QPlainTextEdit::NoWrap);
    window->bodyLayout->addWidget(detail, 1);
    QPushButton* ok = window->addButton(QStringLiteral("OK"), true, false);
    QObject::connect(ok, &QPushButton::clicked, window, &QWidget::close);
    open = window;
    window->show();
}

}  // namespace kvn::vmixio
