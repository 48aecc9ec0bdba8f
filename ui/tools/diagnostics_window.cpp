// The Diagnostics window: Start Scan builds the report; Copy puts it on the
// clipboard; Save Log writes it atomically as UTF-8.
#include "ui/kit/save_dialog.h"
#include "ui/tools/diagnostics_report.h"
#include "ui/tools/tool_helpers.h"
#include "ui/tools/tool_windows.h"

#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The text view holds the report itself: a scan replaces its text, and Copy and Save Log read it
// back from there, so both hand out what is on screen instead of scanning again. The graphics
// facts are read once while the window is built and reused by later scans, whereas the engine is
// consulted on each click. openDiagnostics reaches buildDiagnostics through raiseOrCreate, and
// this pointer turns null by itself when its window is destroyed.
QPointer<Window> gDiagnostics;

// A failed write or commit leaves any earlier file as it was.
void saveReport(QWidget* parent, const QString& text)
{
    const QString path = askSaveFileName(parent, QStringLiteral("Save Log"),
                                         QStringLiteral("Kavren Diagnostics.txt"),
                                         QStringLiteral("Text (*.txt)"));
    // A dismissed dialog gives an empty path; that is no failure, so it ends without a message.
    if (path.isEmpty())
        return;
    if (!saveReportText(path, text)) {
        showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
        return;
    }
    showToast(QStringLiteral("Log saved"), 2500);
}

Window* buildDiagnostics(Engine& engine)
{
    auto* window = new Window(QStringLiteral("Kavren Diagnostics"), 800, 580, mainWindow(), true);
    window->setSizeGripEnabled(true);
    // Captured here and copied into the scan's lambda, because this local is gone by the time the
    // button is clicked.
    const GraphicsFacts graphics = captureGraphicsFacts();

    auto* row = new QHBoxLayout;
    auto* scan = new QPushButton(QStringLiteral("Start Scan"));
    scan->setMinimumHeight(30);
    auto* adapter = new QComboBox;
    adapter->setFixedWidth(380);
    adapter->addItem(adapterText(graphics));
    row->addWidget(scan);
    row->addWidget(adapter);
    row->addStretch();
    window->bodyLayout->addLayout(row);

    auto* report = new QPlainTextEdit;
    report->setReadOnly(true);
    report->setPlaceholderText(QStringLiteral("Click Start Scan to collect diagnostic information."));
    report->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;font-size:11px;"));
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    window->bodyLayout->addWidget(report, 1);

    QPushButton* copy = window->addButton(QStringLiteral("Copy"), false, true);
    QPushButton* save = window->addButton(QStringLiteral("Save Log..."), false, true);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    // Both stay disabled until the first scan, so an empty report can be neither copied nor saved.
    copy->setEnabled(false);
    save->setEnabled(false);

    // The engine is held by reference and must outlive the window. With the window as context
    // object, the connection ends when the window is destroyed.
    QObject::connect(scan, &QPushButton::clicked, window, [&engine, graphics, adapter, report, copy, save] {
        // Runs on the GUI thread, so the window does not respond until the report is complete.
        report->setPlainText(buildDiagnosticsReport(engine, graphics, adapter->currentText()).join(QLatin1Char('\n')));
        copy->setEnabled(true);
        save->setEnabled(true);
    });
    QObject::connect(copy, &QPushButton::clicked, window, [report] {
        QGuiApplication::clipboard()->setText(report->toPlainText());
        showToast(QStringLiteral("Copied to clipboard"), 2500);
    });
    QObject::connect(save, &QPushButton::clicked, window,
                     [window, report] { saveReport(window, report->toPlainText()); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    return window;
}

}  // namespace

void openDiagnostics(Engine& engine)
{
    if (Window* window = raiseOrCreate(gDiagnostics, [&engine] { return buildDiagnostics(engine); }))
        window->show();
}

QWidget* diagnosticsWindow() { return gDiagnostics.data(); }

}  // namespace kvn
