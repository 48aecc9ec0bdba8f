// The As-Run Log window: the live event table with its kind filter and
// search, Add Marker and Clear, the Screen Time tab with its table and
// chart, the report range every export uses, the Export and Options menus.
// One modeless window, refreshed every 500 ms. GUI thread.
#include "model/api_error.h"
#include "model/folders.h"
#include "model/function_call.h"
#include "model/store.h"
#include "production/insight/asrun_log.h"
#include "production/insight/asrun_model.h"
#include "production/insight/insight.h"
#include "production/insight/range_box.h"
#include "production/insight/screen_time_chart.h"
#include "ui/kit/buttons.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kvn::insight {

namespace {

// QPointer turns null by itself when the window is destroyed, so the test in openAsRunLog either
// finds a live window or builds a new one.
QPointer<Window> openWindow;

// What the window's handlers share. The struct owns nothing: the widgets belong to their Qt
// parents, and the log is kept by address, so it must outlive the window. The page builders and
// openAsRunLog fill every pointer before the first refresh, which uses them without null checks.
struct WindowParts {
    asrun::Log* log = nullptr;
    QTableView* table = nullptr;
    AsRunModel* model = nullptr;
    QLabel* status = nullptr;
    QComboBox* range = nullptr;
    QLabel* rangeLabel = nullptr;
    QStackedWidget* pages = nullptr;
    QTableWidget* screenTable = nullptr;
    ScreenTimeChart* chart = nullptr;
    Window* window = nullptr;
};

// One file export. The kind is the key that ties a menu entry to its row and is also handed to
// exportDocument; label and extension go into the proposed path, caption and filter into the save
// dialog.
struct ExportRow {
    const char* kind;
    const char* caption;
    const char* label;
    const char* extension;
    const char* filter;
};

// A menu entry's kind must match a row here exactly, or exportAsRun returns without doing
// anything. EDL and FCPXML share the label "Program" and differ by extension.
constexpr ExportRow kWindowExports[] = {
    {"csv", "Export As-Run Log", "As-Run Log", "csv", "CSV (*.csv)"},
    {"edl", "Export EDL", "Program", "edl", "CMX 3600 EDL (*.edl)"},
    {"fcpxml", "Export FCPXML", "Program", "fcpxml", "Final Cut Pro XML (*.fcpxml)"},
    {"screentime", "Export Screen Time", "Screen Time", "csv", "CSV (*.csv)"},
};

// The pointer to member lets one loop in showOptionsMenu read and write any of the switches, so a
// further bool option needs only a new row below.
struct OptionToggle {
    const char* text;
    bool asrun::Options::*field;
};

constexpr OptionToggle kOptionToggles[] = {
    {"Write Daily CSV File", &asrun::Options::dailyCsv},
    {"Log API / Shortcut Functions", &asrun::Options::logFunctions},
    {"Drop-Frame Timecode (29.97 / 59.94)", &asrun::Options::dropFrame},
    {"Chapters Include Program Changes", &asrun::Options::chaptersProgram},
};

// Moves the menu up by its own height from the button's top left corner: with the button's top at
// y 700 and a menu 180 high, it opens at y 520. exec() returns only when the menu closes, which is
// why callers can keep the menu on the stack and let its actions capture local references.
void popUpAbove(QMenu& menu, QWidget* button)
{
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    menu.exec(QPoint(corner.x(), corner.y() - menu.sizeHint().height()));
}

// Fills the table in place, since it runs on every timer tick while the page is showing. Rows are
// added or dropped to match the report, and cells that exist are reused.
void refreshScreenTime(const asrun::Log& log, QComboBox* range, QTableWidget* table, ScreenTimeChart* chart)
{
    const asrun::Log::Span span = log.exportRange(rangeOf(range));
    const std::vector<asrun::ScreenTimeRow> rows = log.screenTime(span.from, span.to);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const asrun::ScreenTimeRow& row = rows[std::size_t(r)];
        // An empty key marks the time when no input was on program. The average guards against a
        // row without appearances: 90000 ms over 3 appearances gives 30000 ms, shown as 00:00:30,
        // while 0 appearances gives 00:00:00.
        const QString texts[6] = {
            row.key.empty() ? QStringLiteral("Black / Fade To Black")
                            : QStringLiteral("%1  %2").arg(row.number).arg(QString::fromStdString(row.title)),
            durationText(row.totalMs),
            QString::number(row.percent, 'f', 1),
            QString::number(row.appearances),
            durationText(row.longestMs),
            durationText(row.appearances > 0 ? row.totalMs / row.appearances : 0),
        };
        for (int c = 0; c < 6; ++c) {
            // A row that setRowCount has just added has no items yet, so they are made on first
            // use. The numeric columns are right aligned, and the input name keeps the default
            // alignment.
            QTableWidgetItem* item = table->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                if (c > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table->setItem(r, c, item);
            }
            // Setting a text notifies the view even if nothing changed, so equal texts are skipped
            // to spare a repaint twice a second.
            if (item->text() != texts[c])
                item->setText(texts[c]);
        }
    }
    chart->setRows(rows);
}

// Brings every live part of the window up to date. The timer passes force as false and leaves it
// to the model whether to reload; handlers that change the filter, the search, an option or the
// log itself pass true.
void refreshAsRunWindow(WindowParts& parts, bool force)
{
    const asrun::Log& log = *parts.log;
    QScrollBar* bar = parts.table->verticalScrollBar();
    // Read before the reload, because new rows raise the maximum and the old position would no
    // longer look like the end.
    const int value = bar->value(), maximum = bar->maximum();
    // Follows new events only if the user was at the end, give or take two steps. With a maximum
    // of 500, a position of 498 scrolls on to the newest row, while 400 stays where the user is
    // reading.
    if (parts.model->reload(force) && value >= maximum - 2)
        parts.table->scrollToBottom();
    const double now = log.now();
    const auto& recordings = log.recordings();
    // A stop time of zero or less means that the recording is still running. Only the last
    // recording is checked; without a running one the label shows the time since the session
    // started.
    if (!recordings.empty() && recordings.back().stop <= 0)
        parts.status->setText(QStringLiteral("<span style='color:#FF5050;'>● REC</span> %1")
                                  .arg(QString::fromStdString(log.timecodeForMs(now - recordings.back().start))));
    else
        parts.status->setText(QStringLiteral("Session ") +
                              QString::fromStdString(log.timecodeForMs(now - log.sessionStart())));
    const asrun::RangeKind asked = rangeOf(parts.range);
    asrun::RangeKind used = asked;
    // exportRange reports through its second argument which range it really used. That differs
    // from the asked one when there is no such stream or recording yet, and the note then tells
    // the user about the fallback.
    const asrun::Log::Span span = log.exportRange(asked, &used);
    const QString note = used == asked ? QString()
                                       : QStringLiteral(" — no %1 yet, the session is used")
                                             .arg(asked == asrun::RangeKind::LastStream ? QStringLiteral("stream")
                                                                                        : QStringLiteral("recording"));
    // Counts every event in the log, not the rows left by the filter and search, so the label and
    // the title stay the same while the user narrows the table.
    const int count = int(log.events().size());
    // The arg() call with four strings fills %1 to %4 in one pass; the count and the frame rate
    // then take the lowest markers left, %5 and %6. The order of the calls therefore matters.
    parts.rangeLabel->setText(
        QStringLiteral("%1 – %2 (%3)%4 · %5 events · %6 fps")
            .arg(localClock(span.from), localClock(span.to), durationText(span.to - span.from), note)
            .arg(count)
            .arg(log.frameRate(), 0, 'f', 2));
    // The screen time report is worked out only while its page is showing, to keep the regular
    // tick cheap.
    if (parts.pages->currentIndex() == 1)
        refreshScreenTime(log, parts.range, parts.screenTable, parts.chart);
    parts.window->setWindowTitle(
        QStringLiteral("As-Run Log (%1 event%2)").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
}

// Asks for a path first and builds the document afterwards, so a cancelled dialog costs nothing
// and the file holds the log as it stands once the path is chosen.
void exportAsRun(asrun::Log& log, QWidget* parent, const QString& kind, asrun::RangeKind range)
{
    const auto row = std::find_if(std::begin(kWindowExports), std::end(kWindowExports),
                                  [&](const ExportRow& r) { return kind == QLatin1String(r.kind); });
    // The proposed path is made from the store's settings, so without a store there is no export
    // and no message.
    if (row == std::end(kWindowExports) || !log.env().store)
        return;
    const QString proposed =
        QString::fromStdString(asrun::defaultExportPath(*log.env().store, row->label, row->extension));
    const QString path = askSaveFileName(parent, QString::fromLatin1(row->caption), proposed,
                                         QString::fromLatin1(row->filter));
    if (path.isEmpty())
        return;
    std::string document;
    exportDocument(log, row->kind, range, document);
    // A failed write arrives as an exception and ends as a warning box. On success the toast names
    // what writeExportFile returned, not the path that was typed.
    try {
        const std::string written = asrun::writeExportFile(path.toStdString(), document);
        showToast(QStringLiteral("Saved ") + QString::fromStdString(written), 3500);
    } catch (const std::exception& error) {
        showWarning(QString::fromUtf8(error.what()), QStringLiteral("Kavren"));
    }
}

void copySelectedRows(const WindowParts& parts)
{
    // The selection model lists rows in no promised order, for example as they were clicked, so
    // they are sorted to come out as the table shows them.
    QModelIndexList rows = parts.table->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& row : rows) {
        QStringList cells;
        // The display role gives the same text as on screen. Cells are joined by tabs and each row
        // ends with a newline, which spreadsheets paste as columns and rows.
        for (int c = 0; c < 6; ++c)
            cells << parts.model->data(parts.model->index(row.row(), c), Qt::DisplayRole).toString();
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void showExportMenu(WindowParts& parts, QWidget* button)
{
    QMenu menu(parts.window);
    asrun::Log& log = *parts.log;
    // Captures kind by value, as the parameter is gone when the action runs. The range is read on
    // the click, not when the menu is built.
    const auto entry = [&](const char* text, const char* kind) {
        menu.addAction(QString::fromUtf8(text), [&parts, &log, kind] {
            exportAsRun(log, parts.window, QString::fromLatin1(kind), rangeOf(parts.range));
        });
    };
    entry("Log (CSV)...", "csv");
    menu.addSeparator();
    entry("Program Cuts: EDL (CMX 3600)...", "edl");
    entry("Program Cuts: FCPXML 1.9...", "fcpxml");
    // Chapters have no row in kWindowExports: they open their own dialog, which starts with the
    // range chosen here.
    menu.addAction(QStringLiteral("YouTube Chapters..."),
                   [&parts, &log] { openYoutubeChapters(log, rangeOf(parts.range)); });
    entry("Screen Time (CSV)...", "screentime");
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copy Selected Rows"), [&parts] { copySelectedRows(parts); });
    popUpAbove(menu, button);
}

void chooseExportFolder(WindowParts& parts)
{
    Store* store = parts.log->env().store;
    if (!store)
        return;
    asrun::Options options = asrun::readOptions(*store);
    // The dialog starts in the folder now set. An empty result means that the user cancelled, and
    // the stored setting is left alone.
    const QString folder =
        QFileDialog::getExistingDirectory(parts.window, QStringLiteral("Export Folder"),
                                          QString::fromStdString(options.exportFolder), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    options.exportFolder = folder.toStdString();
    asrun::saveOptions(*store, options);
}

void showOptionsMenu(WindowParts& parts, QWidget* button)
{
    Store* store = parts.log->env().store;
    if (!store)
        return;
    // Read anew each time the menu opens, so the check marks show what is stored at that moment.
    const asrun::Options options = asrun::readOptions(*store);
    QMenu menu(parts.window);
    for (const OptionToggle& toggle : kOptionToggles) {
        QAction* action = menu.addAction(QString::fromUtf8(toggle.text));
        action->setCheckable(true);
        // Set before the signal is connected, so that showing the stored state does not save it
        // again.
        action->setChecked(options.*toggle.field);
        QObject::connect(action, &QAction::toggled, &menu, [&parts, store, field = toggle.field](bool on) {
            // Reads the options again at the click and changes one field, so the other settings
            // are written back with their current values.
            asrun::Options now = asrun::readOptions(*store);
            now.*field = on;
            asrun::saveOptions(*store, now);
            // Forced, since an option can change without any new event to cause a reload.
            refreshAsRunWindow(parts, true);
        });
    }
    menu.addSeparator();
    // An empty folder name is the stored form of "use the recording folder", which is why the
    // entry below resets the setting by clearing it and appears only when a folder is set.
    const QString folder = options.exportFolder.empty() ? QStringLiteral("Recording Folder")
                                                        : QString::fromStdString(options.exportFolder);
    menu.addAction(QStringLiteral("Export Folder: %1...").arg(folder), [&parts] { chooseExportFolder(parts); });
    if (!options.exportFolder.empty())
        menu.addAction(QStringLiteral("Use Recording Folder"), [store] {
            asrun::Options now = asrun::readOptions(*store);
            now.exportFolder.clear();
            asrun::saveOptions(*store, now);
        });
    // The log's environment may supply its own data folder; the general one is used otherwise. The
    // folder is created first, as it may not exist before a daily file has been written.
    menu.addAction(QStringLiteral("Open Daily Log Folder"), [&parts] {
        const QString daily =
            (parts.log->env().dataFolder ? parts.log->env().dataFolder() : dataFolder()) + QStringLiteral("/asrun");
        QDir().mkpath(daily);
        QDesktopServices::openUrl(QUrl::fromLocalFile(daily));
    });
    popUpAbove(menu, button);
}

// Builds the Log page and returns its input controls through the reference parameters, because
// openAsRunLog connects them once all parts exist. The table and model go into parts, as each
// refresh needs them.
QWidget* logPage(WindowParts& parts, QLineEdit*& marker, Btn*& addMarker, Btn*& clear, QComboBox*& filter,
                 QLineEdit*& search)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("Show"), page));
    filter = new QComboBox(page);
    // Each entry carries its kind number as item data, with -1 standing for all events. The filter
    // handler passes that number to the model, so the order of the entries does not matter.
    filter->addItem(QStringLiteral("All Events"), -1);
    for (const asrun::EventKind kind : asrun::kindOrder())
        filter->addItem(QString::fromStdString(asrun::kindName(int(kind))), int(kind));
    row->addWidget(filter);
    search = new QLineEdit(page);
    search->setPlaceholderText(QStringLiteral("Search"));
    search->setClearButtonEnabled(true);
    search->setFixedWidth(180);
    row->addWidget(search);
    row->addStretch(1);
    marker = new QLineEdit(page);
    marker->setPlaceholderText(QStringLiteral("Marker text (optional)"));
    marker->setFixedWidth(200);
    row->addWidget(marker);
    addMarker = new Btn(QStringLiteral("◆ Add Marker"),
                        QStringLiteral("Add a marker at the current time (function AddMarker)"), page);
    addMarker->setMinimumWidth(110);
    row->addWidget(addMarker);
    clear = new Btn(QStringLiteral("Clear"), QStringLiteral("Clear the log (the daily CSV file is kept)"), page);
    clear->setMinimumWidth(64);
    row->addWidget(clear);
    layout->addLayout(row);

    parts.table = new QTableView(page);
    parts.table->setObjectName(QStringLiteral("asrunTable"));
    // The table is the model's parent, so both are destroyed together.
    parts.model = new AsRunModel(*parts.log, parts.table);
    parts.table->setModel(parts.model);
    parts.table->verticalHeader()->hide();
    parts.table->verticalHeader()->setDefaultSectionSize(20);
    // Copy Selected Rows depends on this: selectedRows() returns only rows that are selected
    // across all columns.
    parts.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    parts.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    parts.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    parts.table->setWordWrap(false);
    parts.table->setAlternatingRowColors(true);
    parts.table->setStyleSheet(QStringLiteral("QTableView{alternate-background-color:#F4F6F8;}"));
    // The header has sections only once the model is set, so the sizing has to come after
    // setModel. Column 4 takes the spare width; the last column keeps 110, which is why stretching
    // the last section is turned off.
    QHeaderView* header = parts.table->horizontalHeader();
    header->setStretchLastSection(false);
    const int widths[] = {96, 96, 150, 190};
    for (int c = 0; c < 4; ++c)
        header->resizeSection(c, widths[c]);
    header->resizeSection(5, 110);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(parts.table, 1);
    return page;
}

QWidget* screenTimePage(WindowParts& parts)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The six columns match the six texts that refreshScreenTime writes for a row, in the same
    // order; change both together.
    parts.screenTable = new QTableWidget(0, 6, page);
    parts.screenTable->setHorizontalHeaderLabels({QStringLiteral("Input"), QStringLiteral("On Program"),
                                                  QStringLiteral("%"), QStringLiteral("Appearances"),
                                                  QStringLiteral("Longest Shot"), QStringLiteral("Average Shot")});
    parts.screenTable->verticalHeader()->hide();
    parts.screenTable->verticalHeader()->setDefaultSectionSize(20);
    parts.screenTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    parts.screenTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    parts.screenTable->horizontalHeader()->resizeSection(0, 240);
    for (int c = 1; c < 6; ++c)
        parts.screenTable->horizontalHeader()->resizeSection(c, 110);
    parts.screenTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(parts.screenTable, 1);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:#0A0F14;border:1px solid #2E3740;}"));
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    parts.chart = new ScreenTimeChart;
    scroll->setWidget(parts.chart);
    layout->addWidget(scroll, 1);
    return page;
}

}  // namespace

// Formats milliseconds as HH:MM:SS and drops the fraction: 3725900 ms is 3725 s and gives
// 01:02:05. Negative input gives 00:00:00. Two digits are a minimum, so 100 hours read 100:00:00.
QString durationText(double ms)
{
    const long long s = static_cast<long long>(std::max(ms, 0.0) / 1000.0);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Opens the window, or raises the one already open and switches its tab; that window keeps the log
// it was built with. Any tab name other than exactly "Screen Time" selects the Log tab.
void openAsRunLog(asrun::Log& log, const QString& tab)
{
    const int tabIndex = tab == QLatin1String("Screen Time") ? 1 : 0;
    if (openWindow) {
        openWindow->raise();
        openWindow->activateWindow();
        // Found by object name, since the parts of an open window are held only by its signal
        // handlers. Changing the index runs the same handler as a click on the tab.
        if (auto* tabs = openWindow->findChild<QTabBar*>(QStringLiteral("asrunTabs")))
            tabs->setCurrentIndex(tabIndex);
        return;
    }
    auto* window = new Window(QStringLiteral("As-Run Log"), 1040, 640, mainWindow(), true);
    openWindow = window;
    window->setSizeGripEnabled(true);
    window->setMinimumSize(760, 420);
    // The handlers below capture this pointer by value, so the struct lives as long as their
    // connections, which end when the window is destroyed.
    auto parts = std::make_shared<WindowParts>();
    parts->log = &log;
    parts->window = window;

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    auto* tabs = new QTabBar(window->body);
    tabs->setObjectName(QStringLiteral("asrunTabs"));
    tabs->addTab(QStringLiteral("Log"));
    tabs->addTab(QStringLiteral("Screen Time"));
    tabs->setExpanding(false);
    tabs->setDrawBase(false);
    header->addWidget(tabs);
    header->addStretch(1);
    parts->status = new QLabel(window->body);
    parts->status->setObjectName(QStringLiteral("asrunStatus"));
    parts->status->setTextFormat(Qt::RichText);  // the REC mark in red
    parts->status->setStyleSheet(QStringLiteral("color:#D8DADD;font-weight:700;"));
    header->addWidget(parts->status);
    window->bodyLayout->addLayout(header);

    parts->pages = new QStackedWidget(window->body);
    QLineEdit* marker = nullptr;
    QLineEdit* search = nullptr;
    QComboBox* filter = nullptr;
    Btn* addMarker = nullptr;
    Btn* clear = nullptr;
    // The page order must match the tab order, as the tab index is used directly as the page index
    // and refreshAsRunWindow takes 1 to be Screen Time.
    parts->pages->addWidget(logPage(*parts, marker, addMarker, clear, filter, search));
    parts->pages->addWidget(screenTimePage(*parts));
    window->bodyLayout->addWidget(parts->pages, 1);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->setSpacing(6);
    rangeRow->addWidget(new QLabel(QStringLiteral("Export / report range"), window->body));
    parts->range = makeRangeBox(window->body, asrun::RangeKind::LastRecording);
    rangeRow->addWidget(parts->range);
    parts->rangeLabel = new QLabel(window->body);
    parts->rangeLabel->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    rangeRow->addWidget(parts->rangeLabel, 1);
    window->bodyLayout->addLayout(rangeRow);

    QPushButton* exportButton = window->addButton(QStringLiteral("Export ▾"), false, true);
    QPushButton* chapters = window->addButton(QStringLiteral("YouTube Chapters..."), false, true);
    QPushButton* optionsButton = window->addButton(QStringLiteral("Options ▾"), false, true);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    // Connected only after the tabs were added: adding the first tab already emits currentChanged,
    // when the pages did not exist yet.
    QObject::connect(tabs, &QTabBar::currentChanged, window, [parts](int index) {
        parts->pages->setCurrentIndex(index);
        refreshAsRunWindow(*parts, false);
    });
    // activated fires on the user's choice only, not when code changes the box.
    QObject::connect(filter, &QComboBox::activated, window, [parts, filter](int index) {
        parts->model->kindFilter = filter->itemData(index).toInt();
        refreshAsRunWindow(*parts, true);
    });
    QObject::connect(search, &QLineEdit::textChanged, window, [parts](const QString& text) {
        parts->model->search = text.trimmed();
        refreshAsRunWindow(*parts, true);
    });
    // The marker goes through the function AddMarker, not straight into the log. Both the button
    // and Enter in the text field end up here, and blank text is passed on as an empty value.
    const auto addMarkerNow = [parts, marker] {
        if (parts->log->env().execute)
            parts->log->env().execute(makeFunctionCall("AddMarker", {}, marker->text().trimmed().toStdString()));
        marker->clear();
        refreshAsRunWindow(*parts, false);
    };
    QObject::connect(addMarker, &QPushButton::clicked, window, addMarkerNow);
    QObject::connect(marker, &QLineEdit::returnPressed, window, addMarkerNow);
    QObject::connect(clear, &QPushButton::clicked, window, [parts] {
        if (!confirmQuestion(QStringLiteral("Clear the As-Run Log? The daily CSV file keeps every event."),
                             QStringLiteral("As-Run Log")))
            return;
        parts->log->clear();
        refreshAsRunWindow(*parts, true);
    });
    QObject::connect(parts->range, &QComboBox::activated, window, [parts] {
        refreshAsRunWindow(*parts, false);
        // Fills the table even when its page is hidden, a case that refreshAsRunWindow skips.
        refreshScreenTime(*parts->log, parts->range, parts->screenTable, parts->chart);
    });
    QObject::connect(exportButton, &QPushButton::clicked, window,
                     [parts, exportButton] { showExportMenu(*parts, exportButton); });
    QObject::connect(chapters, &QPushButton::clicked, window,
                     [parts] { openYoutubeChapters(*parts->log, rangeOf(parts->range)); });
    QObject::connect(optionsButton, &QPushButton::clicked, window,
                     [parts, optionsButton] { showOptionsMenu(*parts, optionsButton); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    // A child of the window, so the ticks end when the window is destroyed.
    auto* timer = new QTimer(window);
    timer->setInterval(500);
    QObject::connect(timer, &QTimer::timeout, window, [parts] { refreshAsRunWindow(*parts, false); });
    timer->start();

    // Index 0 is already current. This switch runs the tab handler at once, so it has to wait
    // until every part is in place.
    if (tabIndex == 1)
        tabs->setCurrentIndex(1);
    // Loads the rows before scrolling, so that the window opens on the newest event.
    refreshAsRunWindow(*parts, true);
    parts->table->scrollToBottom();
    window->show();
}

}  // namespace kvn::insight
