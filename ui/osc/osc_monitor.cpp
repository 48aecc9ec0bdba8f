// The OSC Monitor: the server's log as a table (newest 1000 rows at most),
// filtered by direction, meters and a text, paused and cleared, with a Send
// line for OSCSend. Each 100 ms tick adds only entries after the cursor,
// found by binary search on the log sequence.
#include "ui/osc/osc_ui.h"

#include "app/settings_tabs.h"
#include "remote/osc/osc_server.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kvn {
namespace {

constexpr int kMaxRows = 1000;

// The window's widgets and its place in the log. The widget pointers are not owned, as the layouts
// hand the widgets to the window. openOscMonitor must set all of them before the first rebuild or
// refresh, which use them unchecked.
struct Monitor {
    QCheckBox* incoming;
    QCheckBox* outgoing;
    QCheckBox* meters;
    QLineEdit* filter;
    Btn* pause;
    QTableWidget* table;
    QLabel* status;
    // Sequence number up to which the log has been handled, including entries the filter rejected.
    quint64 cursor = 0;

    // Error entries, whose direction is neither arrow, ignore the Incoming and Outgoing boxes but
    // still have to pass the meter and text tests.
    bool passes(const OscLogEntry& e) const
    {
        if (e.direction == '<' && !incoming->isChecked())
            return false;
        if (e.direction == '>' && !outgoing->isChecked())
            return false;
        if (e.meter && !meters->isChecked())
            return false;
        const QString text = filter->text().trimmed();
        return text.isEmpty() || e.address.contains(text, Qt::CaseInsensitive) ||
               e.text.contains(text, Qt::CaseInsensitive) || e.peer.contains(text, Qt::CaseSensitive);
    }
    void addRow(const OscLogEntry& e)
    {
        const int row = table->rowCount();
        table->insertRow(row);
        const QColor colour(e.direction == '<' ? "#0B6E0B" : e.direction == '>' ? "#0050A0" : "#B3261E");
        const QString cells[] = {QDateTime::fromMSecsSinceEpoch(e.timeMs).toString(QStringLiteral("HH:mm:ss.zzz")),
                                 e.direction == '<'   ? QStringLiteral("IN")
                                 : e.direction == '>' ? QStringLiteral("OUT")
                                                      : QStringLiteral("ERR"),
                                 e.peer, e.address, e.types, e.text};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The direction cell has its colour in every row; a '!' entry is coloured throughout.
            item->setForeground(c == 1 || e.direction == '!' ? colour : QColor("#000"));
            if (c == 5)
                item->setToolTip(e.text);
            table->setItem(row, c, item);
        }
    }
    // Fills the table anew at the start, after a filter change and on resuming. The limit applies
    // before the filter: with 1500 entries it begins at index 500, and fewer than 1000 rows appear
    // if some of those do not pass.
    void rebuild()
    {
        table->setRowCount(0);
        const auto& log = OscServer::instance().log();
        const std::size_t start = log.size() > kMaxRows ? log.size() - kMaxRows : 0;
        for (std::size_t k = start; k < log.size(); ++k)
            if (passes(log[k]))
                addRow(log[k]);
        cursor = OscServer::instance().logSeq();
        table->scrollToBottom();
    }
    // Runs on each timer tick. The status text is renewed even while paused; the table is left
    // alone when paused or when the log has nothing newer than the cursor.
    void refresh()
    {
        const OscServer& server = OscServer::instance();
        status->setText(server.statusText());
        if (pause->isChecked() || cursor == server.logSeq())
            return;
        QScrollBar* bar = table->verticalScrollBar();
        // Measured before rows are added, as they raise the maximum. Only a user already at the
        // end is taken along to the new rows.
        const bool atBottom = bar->value() >= bar->maximum() - 2;
        table->setUpdatesEnabled(false);
        const auto& log = server.log();
        // Finds the first entry with a sequence number above the cursor: at cursor 40, a log of 38
        // to 43 starts at 41. The log must be in ascending order of seq; the cursor's own entry
        // need not be there any more.
        auto it = std::upper_bound(log.begin(), log.end(), cursor,
                                   [](quint64 seq, const OscLogEntry& e) { return seq < e.seq; });
        for (; it != log.end(); ++it)
            if (passes(*it))
                addRow(*it);
        cursor = server.logSeq();
        // Rows are appended, so row 0 is the oldest: 995 rows and 12 new ones make 1007, and 7 go.
        while (table->rowCount() > kMaxRows)
            table->removeRow(0);
        table->setUpdatesEnabled(true);
        if (atBottom)
            table->scrollToBottom();
    }
};

// Null until the first opening and again once the window is destroyed, which is how openOscMonitor
// knows to build a new one.
QPointer<Window>& monitorWindow()
{
    static QPointer<Window> window;
    return window;
}

}  // namespace

void openOscMonitor()
{
    if (Window* open = monitorWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("OSC Monitor"), 940, 540, mainWindow(), true);
    window->setSizeGripEnabled(true);
    monitorWindow() = window;
    auto* m = new Monitor;
    // Frees the Monitor with the window. The lambdas below capture the bare pointer and have the
    // window as context, so their connections end with it too.
    QObject::connect(window, &QObject::destroyed, [m] { delete m; });

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    m->status = new QLabel;
    m->status->setObjectName(QStringLiteral("oscMonitorStatus"));
    m->status->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    m->incoming = new QCheckBox(QStringLiteral("Incoming"));
    m->incoming->setChecked(true);
    m->outgoing = new QCheckBox(QStringLiteral("Outgoing"));
    m->outgoing->setChecked(true);
    // Unchecked at the start, so meter traffic stays out of the table until asked for. The boxes
    // get their first state before they are connected, because rebuild needs the table made
    // further down.
    m->meters = new QCheckBox(QStringLiteral("Meters"));
    m->meters->setToolTip(QStringLiteral("Show /kvn/…/meter messages"));
    m->filter = new QLineEdit;
    m->filter->setObjectName(QStringLiteral("oscFilter"));
    m->filter->setPlaceholderText(QStringLiteral("Filter address / arguments"));
    m->filter->setFixedWidth(200);
    m->filter->setClearButtonEnabled(true);
    m->pause = new Btn(QStringLiteral("Pause"), QString());
    m->pause->setCheckable(true);
    m->pause->setMinimumWidth(64);
    auto* clear = new Btn(QStringLiteral("Clear"), QString());
    clear->setMinimumWidth(64);
    top->addWidget(m->status, 1);
    for (QWidget* w : {static_cast<QWidget*>(m->incoming), static_cast<QWidget*>(m->outgoing),
                       static_cast<QWidget*>(m->meters), static_cast<QWidget*>(m->filter),
                       static_cast<QWidget*>(m->pause), static_cast<QWidget*>(clear)})
        top->addWidget(w);
    window->bodyLayout->addLayout(top);

    m->table = new QTableWidget(0, 6);
    m->table->setObjectName(QStringLiteral("oscLog"));
    m->table->setHorizontalHeaderLabels({QStringLiteral("Time"), QString(), QStringLiteral("Peer"),
                                         QStringLiteral("Address"), QStringLiteral("Types"),
                                         QStringLiteral("Arguments")});
    m->table->verticalHeader()->setVisible(false);
    m->table->verticalHeader()->setDefaultSectionSize(19);
    m->table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m->table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m->table->horizontalHeader()->setStretchLastSection(true);
    m->table->setWordWrap(false);
    const int widths[] = {92, 40, 150, 230, 56};
    for (int c = 0; c < 5; ++c)
        m->table->setColumnWidth(c, widths[c]);
    QFont font(QStringLiteral("Menlo"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    m->table->setFont(font);
    window->bodyLayout->addWidget(m->table, 1);

    auto* sendRow = new QHBoxLayout;
    sendRow->setSpacing(6);
    auto* line = new QLineEdit;
    line->setObjectName(QStringLiteral("oscSendLine"));
    line->setPlaceholderText(QStringLiteral(
        "host:port /address arguments   (e.g. 127.0.0.1:53000 /cue/1/go  or  /kvn/state to the targets)"));
    auto* send = new Btn(QStringLiteral("Send"), QString());
    send->setMinimumWidth(64);
    sendRow->addWidget(new QLabel(QStringLiteral("Send")));
    sendRow->addWidget(line, 1);
    sendRow->addWidget(send);
    window->bodyLayout->addLayout(sendRow);
    auto* error = new QLabel;
    error->setObjectName(QStringLiteral("oscSendError"));
    error->setStyleSheet(QStringLiteral("color:#FF6B6B;"));
    window->bodyLayout->addWidget(error);

    QObject::connect(window->addButton(QStringLiteral("OSC Settings"), false, true), &QPushButton::clicked, window,
                     [] { openSettings(QStringLiteral("OSC")); });
    QObject::connect(window->addButton(QStringLiteral("Close"), true, false), &QPushButton::clicked, window,
                     &QWidget::close);

    // A changed filter needs a full pass: entries rejected earlier lie behind the cursor, and
    // refresh would not bring them back.
    const auto rebuild = [m] { m->rebuild(); };
    for (QCheckBox* box : {m->incoming, m->outgoing, m->meters})
        QObject::connect(box, &QCheckBox::toggled, window, rebuild);
    QObject::connect(m->filter, &QLineEdit::textChanged, window, rebuild);
    // Resuming rebuilds instead of waiting for refresh, so the view jumps to the newest rows even
    // if the user had scrolled up.
    QObject::connect(m->pause, &QPushButton::toggled, window, [m](bool paused) {
        m->pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        m->pause->setOn(paused);
        if (!paused)
            m->rebuild();
    });
    // Empties the server's log itself, not just this view of it. The cursor then moves to the
    // current number, so the next tick does not go looking for older entries.
    QObject::connect(clear, &QPushButton::clicked, window, [m] {
        OscServer::instance().clearLog();
        m->table->setRowCount(0);
        m->cursor = OscServer::instance().logSeq();
    });
    // A failure arrives as an exception and is shown under the line; it must not travel on through
    // Qt's signal dispatch. A successful send clears the old message and keeps the typed line for
    // another go.
    const auto sendNow = [line, error] {
        try {
            OscServer::instance().oscSend(line->text());
            error->clear();
        } catch (const std::exception& e) {
            error->setText(QString::fromUtf8(e.what()));
        }
    };
    QObject::connect(send, &QPushButton::clicked, window, sendNow);
    QObject::connect(line, &QLineEdit::returnPressed, window, sendNow);

    m->rebuild();
    // rebuild has already moved the cursor, so this call is there for the status label, which
    // would otherwise stay empty until the first tick.
    m->refresh();
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [m] { m->refresh(); });
    timer->start(100);
    window->show();
}

}  // namespace kvn
