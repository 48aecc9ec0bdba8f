// The Rundown window: layout, transport state and the list commands.
#include "production/showctl/rundown_window.h"

#include "model/beside_gui.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/store.h"
#include "production/showctl/live_display.h"
#include "production/showctl/rundown.h"
#include "production/showctl/rundown_table.h"
#include "production/showctl/rundown_views.h"
#include "production/showctl/segment_editor.h"
#include "production/showctl/studio_clock.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QTableWidget>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn::showctl {

namespace {

// Builds the Rundown window and ties its controls to the rundown and the store. One shared
// RundownTable record holds the widgets and the selected segment's id; the button handlers own it
// jointly, so it lives as long as their connections to the window. Transport clicks go out through
// runFunction, while list commands, the show name and file import act on the rundown more
// directly. Changes come back as signals that refresh the table, editor and live state. Opening
// goes through a static guarded pointer, which turns null by itself when the window is deleted, so
// an open window is raised instead of built twice.
QPointer<Window>& rundownWindow()
{
    static QPointer<Window> window;
    return window;
}

// The disabled state needs its own rule, because the plain green one would otherwise apply to a
// disabled button too.
constexpr const char* kGoStyle =
    "QPushButton{background:#006400;border:1px solid #189618;color:#fff;} QPushButton:hover{background:#0A7A0A;} "
    "QPushButton:pressed{background:#004D00;} QPushButton:disabled{background:#293038;border-color:#3E4854;"
    "color:#5C6670;}";

// The width is a minimum, so longer text can still widen the button. The button has no parent yet
// and gets one when its layout joins the window.
Btn* transportButton(const QString& text, const QString& tip, int width)
{
    auto* b = new Btn(text, tip);
    b->setMinimumSize(width, 30);
    return b;
}

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Asks everything on the GUI thread first, then reads the file in the background and hands the
// rows back to a GUI step. With an empty rundown there is nothing to choose, so the question is
// skipped and append stays false.
void importRundown(RundownTable& t)
{
    const QString path = QFileDialog::getOpenFileName(t.window, QStringLiteral("Import Rundown"), documentsFolder(),
                                                      QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    bool append = false;
    if (!t.rundown.data().segments.empty()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Import Rundown"),
                        QStringLiteral("Replace the current rundown or append the imported segments?"),
                        QMessageBox::NoButton, t.window);
        QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        QPushButton* appendButton = box.addButton(QStringLiteral("Append"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        // Both buttons have the accept role, so the choice is told by comparing pointers. Cancel,
        // Escape and closing the box match neither and leave the rundown untouched.
        if (box.clickedButton() == appendButton)
            append = true;
        else if (box.clickedButton() != replace)
            return;
    }
    // Read beside the GUI thread, taken in here.
    besideGui([&rundown = t.rundown, path = path.toStdString(), append]() -> GuiStep {
        // Shared pointers carry the rows and the error text from the background step into the GUI
        // step, after this lambda's locals are gone.
        auto error = std::make_shared<std::string>();
        // Filled in by the read, which therefore has to come before the capture below that builds
        // the storer from it.
        bool othersFile = false;
        auto rows =
            std::make_shared<std::optional<Rundown::CsvRows>>(Rundown::readCsvRows(path, error.get(), &othersFile));
        // Another account's file brings that account's segments.
        return [&rundown, rows, error, append, storer = storerOf(fileSetter(Caller{}, othersFile))] {
            // The order matters: the rows are unwrapped only if the read gave any. A failed read
            // and a refused import share one error string and one warning.
            if (!*rows || !rundown.importRows(**rows, append, error.get(), storer))
                showWarning(QString::fromStdString(*error), QStringLiteral("Kavren"));
        };
    });
}

void exportRundown(RundownTable& t)
{
    // The title makes the proposed file name: "Gala" gives Gala.csv in the documents folder, and
    // an empty title gives Rundown.csv.
    const std::string& title = t.rundown.data().title;
    const QString proposed = documentsFolder() + QLatin1Char('/') +
                             (title.empty() ? QStringLiteral("Rundown") : QString::fromStdString(title)) +
                             QStringLiteral(".csv");
    const QString path = askSaveFileName(t.window, QStringLiteral("Export Rundown"), proposed,
                                         QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    std::string error;
    if (t.rundown.exportCsv(path.toStdString(), &error))
        showToast(QStringLiteral("Rundown exported"), 2500);
    else
        showWarning(QString::fromStdString(error), QStringLiteral("Kavren"));
}

// Only a running show asks for confirmation; a stopped one is reset at once.
void resetShow(RundownTable& t)
{
    if (t.rundown.running() &&
        !confirmQuestion(QStringLiteral("The show is running. Reset the rundown?"), QStringLiteral("Kavren")))
        return;
    t.runFunction("RundownReset", {});
}

}  // namespace

// The order of steps counts: the record comes first, then the widgets that fill its pointers, then
// the connections that use them, and last the first selection and refresh. The rundown and store
// are kept by reference and must outlive the window. The window is already shown when it is
// returned.
QWidget* buildRundown(Rundown& rundown, Store& store)
{
    auto* window = new Window(QStringLiteral("Rundown"), 1200, 760, mainWindow(), true);
    window->setSizeGripEnabled(true);
    window->setMinimumSize(900, 560);
    window->bodyLayout->setContentsMargins(10, 10, 10, 8);
    window->bodyLayout->setSpacing(8);
    // The widget pointers in the record start as null and don't own anything; the widgets belong
    // to the window through parents and layouts.
    auto t = std::make_shared<RundownTable>(rundown, store, window);

    t->live = new LiveDisplay(rundown, window);
    window->bodyLayout->addWidget(t->live);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(6);
    t->start = transportButton(QStringLiteral("Start Show"), QStringLiteral("Start the show (or resume after Stop)"), 78);
    t->stop = transportButton(QStringLiteral("Stop"), QStringLiteral("Stop the show clocks (hold); Start resumes"), 78);
    t->reset = transportButton(QStringLiteral("Reset"),
                               QStringLiteral("Reset the show: clears the on-air state and the actual times"), 78);
    t->previous = transportButton(QStringLiteral("◀  Previous"), QStringLiteral("Go back to the previous segment"), 78);
    t->go = transportButton(QStringLiteral("GO  /  NEXT  ▶"),
                            QStringLiteral("Put the next segment on air and run its actions"), 190);
    QFont goFont = t->go->font();
    goFont.setPixelSize(13);
    goFont.setBold(true);
    t->go->setFont(goFont);
    t->go->setStyleSheet(QLatin1String(kGoStyle));
    t->less = transportButton(QStringLiteral("−30 s"), QStringLiteral("Take 30 seconds from the segment on air"), 78);
    t->more = transportButton(QStringLiteral("+30 s"), QStringLiteral("Give the segment on air 30 more seconds"), 78);
    auto* overlay = new QCheckBox(QStringLiteral("Countdown on Output monitor"));
    overlay->setToolTip(
        QStringLiteral("Show the segment countdown in the corner of the Output monitor while the show runs"));
    // Set before the toggled signal is connected further down, so showing the stored state doesn't
    // write it back to the settings.
    overlay->setChecked(monitorOverlayOn(store));
    transport->addWidget(t->start);
    transport->addWidget(t->stop);
    transport->addWidget(t->reset);
    transport->addSpacing(16);
    transport->addWidget(t->previous);
    transport->addWidget(t->go);
    transport->addSpacing(16);
    transport->addWidget(t->less);
    transport->addWidget(t->more);
    transport->addStretch();
    transport->addWidget(overlay);
    window->bodyLayout->addLayout(transport);

    auto* list = new QHBoxLayout;
    list->setSpacing(4);
    const QColor iconColour("#D8DADD");
    auto* add = new Btn(QStringLiteral("Add"), QStringLiteral("Add a segment after the selected one"));
    add->setIcon(makeIcon(QStringLiteral("plus"), iconColour, 16));
    auto* duplicate = new Btn(QStringLiteral("Duplicate"), QStringLiteral("Duplicate the selected segment"));
    // Remove goes into the record, where the record's own methods can reach it; the other list
    // buttons stay local, as only the connections below use them.
    t->remove = new Btn(QStringLiteral("Remove"), QStringLiteral("Remove the selected segment"));
    auto* up = new Btn(QString(), QStringLiteral("Move up"));
    up->setIcon(makeIcon(QStringLiteral("up"), iconColour, 16));
    auto* down = new Btn(QString(), QStringLiteral("Move down"));
    down->setIcon(makeIcon(QStringLiteral("down"), iconColour, 16));
    auto* importButton = new Btn(QStringLiteral("Import CSV…"),
                                 QStringLiteral("Import segments from a CSV file (Name, Duration, Input, Transition, Notes …)"));
    auto* exportButton = new Btn(QStringLiteral("Export CSV…"), QStringLiteral("Export the rundown as a CSV file"));
    auto* showLabel = new QLabel(QStringLiteral("Show"));
    showLabel->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    t->showName = new QLineEdit(QString::fromStdString(rundown.data().title));
    t->showName->setFixedWidth(220);
    t->showName->setPlaceholderText(QStringLiteral("Show name"));
    for (QWidget* w : std::initializer_list<QWidget*>{add, duplicate, t->remove, up, down})
        list->addWidget(w);
    list->addSpacing(12);
    list->addWidget(importButton);
    list->addWidget(exportButton);
    list->addStretch();
    list->addWidget(showLabel);
    list->addWidget(t->showName);
    window->bodyLayout->addLayout(list);

    auto* splitter = new QSplitter(Qt::Horizontal);
    // Keeps a drag of the handle from shrinking the table or the editor to nothing.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(6);
    // Has to run before the next line, since the table pointer is null until then.
    t->buildTable();
    splitter->addWidget(t->table);
    auto* scroll = new QScrollArea;
    // The editor follows the width of the scroll area, so only vertical scrolling is needed and
    // the horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(340);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:#1E2328;border:1px solid #3E4854;}"));
    t->editor = new SegmentEditor(*t);
    scroll->setWidget(t->editor);
    splitter->addWidget(scroll);
    // When the window grows, the extra width goes to the table and the editor pane keeps its own.
    // The sizes set below are just the starting split.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({830, 350});
    window->bodyLayout->addWidget(splitter, 1);
    auto* hint = new QLabel(QStringLiteral("Double-click a row to put it on air · type or Enter to edit a cell"));
    hint->setStyleSheet(QStringLiteral("color:#7F8890;"));
    window->bodyLayout->addWidget(hint);

    QPushButton* clock = window->addButton(QStringLiteral("Studio Clock"), false, true);
    QPushButton* presenter = window->addButton(QStringLiteral("Presenter View (Browser)"), false, true);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    // A plain pointer for the handlers of the rundown's and store's signals. It stays valid
    // because the button handlers hold the shared pointer and are bound to the same window.
    RundownTable* r = t.get();
    // Makes a click handler that shares the record. It stores the bare character pointers, so pass
    // string literals or other text that outlives the window; a call without an argument passes
    // "", as a null pointer can't become a std::string.
    const auto run = [t](const char* function, const char* value) {
        return [t, function, value] { t->runFunction(function, value); };
    };
    QObject::connect(t->start, &QPushButton::clicked, window, run("RundownStart", ""));
    QObject::connect(t->stop, &QPushButton::clicked, window, run("RundownStop", ""));
    QObject::connect(t->reset, &QPushButton::clicked, window, [t] { resetShow(*t); });
    QObject::connect(t->previous, &QPushButton::clicked, window, run("RundownPrevious", ""));
    QObject::connect(t->go, &QPushButton::clicked, window, run("RundownNext", ""));
    QObject::connect(t->less, &QPushButton::clicked, window, run("RundownAddTime", "-30"));
    QObject::connect(t->more, &QPushButton::clicked, window, run("RundownAddTime", "30"));
    QObject::connect(overlay, &QCheckBox::toggled, window, [&store](bool on) { setMonitorOverlay(store, on); });
    // With the segment at index 1 of 4 selected, the new one goes in at 2. Without a valid
    // selection the index is negative and it goes to the end, at 4. The null source means there is
    // no segment to copy from.
    QObject::connect(add, &QPushButton::clicked, window, [t] {
        const int i = t->rundown.indexOf(t->selectedId);
        t->insertSegment(i < 0 ? int(t->rundown.data().segments.size()) : i + 1, nullptr);
    });
    QObject::connect(duplicate, &QPushButton::clicked, window, [t] {
        const int i = t->rundown.indexOf(t->selectedId);
        if (i >= 0) {
            // A real copy, not a reference: inserting into the segment list can move its elements,
            // which would leave a pointer into the list dangling. Without a selection nothing is
            // duplicated.
            const Segment copy = t->rundown.data().segments[std::size_t(i)];
            t->insertSegment(i + 1, &copy);
        }
    });
    QObject::connect(t->remove, &QPushButton::clicked, window, [t] { t->removeSelected(); });
    QObject::connect(up, &QPushButton::clicked, window, [t] { t->moveSelected(-1); });
    QObject::connect(down, &QPushButton::clicked, window, [t] { t->moveSelected(1); });
    QObject::connect(importButton, &QPushButton::clicked, window, [t] { importRundown(*t); });
    QObject::connect(exportButton, &QPushButton::clicked, window, [t] { exportRundown(*t); });
    // editingFinished comes on Enter and again when the field loses focus, so the comparison
    // avoids a second edit with the same title. The edit callback captures the local text by
    // reference and must run before edit returns.
    QObject::connect(t->showName, &QLineEdit::editingFinished, window, [t] {
        const std::string text = t->showName->text().trimmed().toStdString();
        if (text != t->rundown.data().title)
            t->rundown.edit([&](RundownData& d) { d.title = text; });
    });
    QObject::connect(clock, &QPushButton::clicked, window, [] { openStudioClock(); });
    QObject::connect(presenter, &QPushButton::clicked, window, [&store] {
        // The port is read at the click, so a port changed while the window is open is used.
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/rundown").arg(store.settings.web.port)));
    });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    QObject::connect(&rundown, &Rundown::dataChanged, window, [r] {
        const QString title = QString::fromStdString(r->rundown.data().title);
        // The field is left alone while it has focus, so a change from elsewhere can't wipe out
        // typing. setText doesn't emit editingFinished, so this doesn't loop back into an edit.
        if (!r->showName->hasFocus() && r->showName->text() != title)
            r->showName->setText(title);
        // A removed segment can't stay selected. The id is cleared before the two refreshes so
        // that they don't work with one that no longer exists. Being an id and not a row number,
        // the selection survives reordering.
        if (r->rundown.indexOf(r->selectedId) < 0)
            r->selectedId.clear();
        r->refreshTable();
        r->refreshEditor();
    });
    QObject::connect(&rundown, &Rundown::liveChanged, window, [r] { r->refreshLive(); });
    // Ticks refresh only the live state, leaving the full table rewrite to data and input changes.
    QObject::connect(&rundown, &Rundown::ticked, window, [r] { r->refreshLive(); });
    // The store reports changes of many kinds; comparing signatures limits the work to those that
    // alter the inputs. The new signature is stored first, then the editor takes in the inputs
    // before it is refreshed.
    QObject::connect(&store, &Store::changed, window, [r] {
        const std::string signature = inputsSignature(r->store);
        if (signature != r->inputsSig) {
            r->inputsSig = signature;
            r->editor->inputsChanged();
            r->refreshTable();
            r->refreshEditor();
        }
    });
    // Passes the shared pointer itself, so that the table's handlers co-own the record as the
    // button handlers do.
    t->connectTable(t);

    // Starting from the current signature keeps the first unrelated store change from causing a
    // needless rebuild.
    t->inputsSig = inputsSignature(store);
    const auto& segments = rundown.data().segments;
    // Selects the segment on air, or the first when none is live. An empty list has no index 0, so
    // the selected id stays empty.
    if (!segments.empty()) {
        const int live = rundown.liveIndex();
        t->selectedId = segments[std::size_t(live >= 0 ? live : 0)].id;
    }
    t->refreshTable();
    t->refreshEditor();
    window->show();
    return window;
}

void openRundown()
{
    // The pointer may still hold a window that was closed but not deleted; the visibility test
    // treats it as gone and a new one is built.
    if (Window* open = rundownWindow(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Without a store there is nothing to build on, so the call quietly does nothing.
    Store* store = studioClockSources().store;
    if (!store)
        return;
    // The cast holds because buildRundown creates a Window and merely returns it as a QWidget; it
    // must be revisited if that changes.
    rundownWindow() = static_cast<Window*>(buildRundown(Rundown::instance(), *store));
}

}  // namespace kvn::showctl
