// The Loudness Self-Test window: runs the self-test in the background and
// shows its cases as a table with a summary. One modeless window; a run
// outlives its window and still prints its report. GUI thread.
#include "audio/loudness_self_test.h"
#include "production/insight/loudness.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kvn::insight {

namespace {

// Qt clears this when the window object is destroyed, so it never dangles between two openings. It
// owns nothing.
QPointer<Window> openSelfTestWindow;

// What a run fills; null once the window is gone.
struct RunContext {
    // The table stands for the whole window: runSelfTest and showSelfTestResults both test this
    // pointer before they touch the rest.
    QPointer<QTableWidget> table;
    QPointer<QLabel> summary;
    QPointer<QPushButton> runAgain;
};

QString valueText(double value, const std::string& unit)
{
    // An infinite level has no digits to round, so it is shown without the unit. A finite -23 in
    // "LUFS" gives "-23.000 LUFS".
    if (!std::isfinite(value))
        return QStringLiteral("-inf");
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 3), QString::fromStdString(unit));
}

QString toleranceText(const loud::SelfTestCase& c)
{
    // Equal limits share one sign. A limit below 0.1 gets a second decimal, because 0.02 would
    // otherwise read as 0.0.
    if (c.tolMinus == c.tolPlus)
        return QStringLiteral("\u00B1") + QString::number(c.tolMinus, 'f', c.tolMinus < 0.1 ? 2 : 1);
    // Zero on both sides was taken by the branch above, so here only the upper limit is left to
    // show: 0 and 0.3 give "+0.3".
    if (c.tolMinus == 0)
        return QStringLiteral("+") + QString::number(c.tolPlus, 'f', 1);
    return QStringLiteral("-%1 / +%2").arg(QString::number(c.tolMinus, 'f', 1), QString::number(c.tolPlus, 'f', 1));
}

void showSelfTestResults(const RunContext& run, const std::vector<loud::SelfTestCase>& cases)
{
    // The report goes first because the return below skips everything else once the table is gone.
    printSelfTest(cases);
    if (!run.table)
        return;
    // The rows must exist before the loop fills them, since QTableWidget does not take an item
    // outside its row count.
    run.table->setRowCount(int(cases.size()));
    int passed = 0;
    for (int i = 0; i < int(cases.size()); ++i) {
        const loud::SelfTestCase& c = cases[std::size_t(i)];
        passed += c.pass ? 1 : 0;
        // The table owns each item from here on and deletes it when a later run clears the rows.
        run.table->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(c.name)));
        run.table->setItem(i, 1, new QTableWidgetItem(valueText(c.expected, c.unit)));
        run.table->setItem(i, 2, new QTableWidgetItem(valueText(c.measured, c.unit)));
        run.table->setItem(i, 3, new QTableWidgetItem(toleranceText(c)));
        auto* result = new QTableWidgetItem(c.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
        // font() returns a copy, so the changed weight has to be set back on the item.
        QFont bold = result->font();
        bold.setWeight(QFont::Bold);
        result->setFont(bold);
        result->setForeground(QColor(c.pass ? 0x0A7A2A : 0xC00000));
        run.table->setItem(i, 4, result);
    }
    if (run.summary) {
        const bool all = passed == int(cases.size());
        run.summary->setText(QStringLiteral("%1 of %2 cases passed").arg(passed).arg(cases.size()));
        run.summary->setStyleSheet(
            QStringLiteral("color:%1;font-weight:700;").arg(all ? QStringLiteral("#2fc24f") : QStringLiteral("#ff4747")));
    }
    if (run.runAgain)
        run.runAgain->setEnabled(true);
}

void runSelfTest(const RunContext& run)
{
    if (!run.table)
        return;
    // Clearing the rows keeps the results of the last run from being taken for those of the new
    // one.
    run.table->setRowCount(0);
    run.summary->setText(QStringLiteral("Running..."));
    run.summary->setStyleSheet(QStringLiteral("color:#E6E8EA;font-weight:700;"));
    // The button stays off until showSelfTestResults turns it on again, so it cannot start a
    // second run over this one.
    run.runAgain->setEnabled(false);
    // The lambda carries its own copy of the context, as the caller's may be gone when the results
    // arrive. The copied pointers keep no widget alive.
    startSelfTest([run](std::vector<loud::SelfTestCase> cases) { showSelfTestResults(run, cases); });
}

}  // namespace

void openLoudnessSelfTest()
{
    if (openSelfTestWindow && openSelfTestWindow->isVisible()) {  // a closed one may wait for its deletion
        openSelfTestWindow->raise();
        openSelfTestWindow->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Loudness Self-Test"), 820, 560, mainWindow(), true);
    window->setObjectName(QStringLiteral("loudnessSelfTest"));
    // Overwriting the pointer is enough even if a closed window still exists, because that
    // window's run holds pointers to its own widgets.
    openSelfTestWindow = window;
    window->setSizeGripEnabled(true);
    auto* intro = new QLabel(QStringLiteral("Synthetic test signals after ITU-R BS.1770-4, EBU Tech 3341 (loudness, "
                                            "true peak) and EBU Tech 3342 (loudness range) run through the same "
                                            "meter as the live measurement."),
                             window->body);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    window->bodyLayout->addWidget(intro);
    auto* table = new QTableWidget(0, 5, window->body);
    table->setHorizontalHeaderLabels({QStringLiteral("Case"), QStringLiteral("Expected"), QStringLiteral("Measured"),
                                      QStringLiteral("Tolerance"), QStringLiteral("Result")});
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Four widths for five columns: the result column takes what is left through the stretch
    // below.
    const int widths[] = {380, 100, 100, 90};
    for (int i = 0; i < 4; ++i)
        table->setColumnWidth(i, widths[i]);
    table->horizontalHeader()->setStretchLastSection(true);
    window->bodyLayout->addWidget(table, 1);
    auto* summary = new QLabel(QStringLiteral("Running..."), window->body);
    summary->setObjectName(QStringLiteral("selfTestSummary"));
    summary->setStyleSheet(QStringLiteral("color:#E6E8EA;font-weight:700;"));
    window->bodyLayout->addWidget(summary);
    QPushButton* again = window->addButton(QStringLiteral("Run Again"), false, false);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    const RunContext run{table, summary, again};
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(again, &QPushButton::clicked, window, [run] { runSelfTest(run); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    window->show();
    // The first run takes the same path as the button, so table, summary and button start in the
    // same state.
    runSelfTest(run);
}

}  // namespace kvn::insight
