// The Data Sources window: its layout, what each control does, the add menu
// and deleting. The window redraws from the store after every change.
#include "titles/datasources/data_sources_window.h"

#include "app/startup_hooks.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"
#include "titles/datasources/data_sources_view.h"
#include "titles/datasources/list_file.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kvn {

namespace {

using ViewPtr = std::shared_ptr<DataSourcesView>;

// Builds the Data Sources window and connects its controls to the manager and the store.
// openDataSources makes one shared view, has tabRow, sourcePanel and emptyState fill in its widget
// pointers, then draws it; after that the store's changed signal draws it again. Handlers look up
// the shown source when they run and change it by id, through the manager or by a store patch, and
// leave the drawing to rebuildView. The handlers hold the view by shared pointer, so it lives at
// least as long as the widgets they are connected to.
const QString kReloadTip =
    QStringLiteral("Reload interval: 0 = no automatic reload; the shortest interval is 1000 ms");

// The slot is weak, so remembering the view here does not keep it alive; the signal handlers of
// the window own it. Once they are gone, lock() gives null and a new window can be opened.
std::weak_ptr<DataSourcesView>& openView()
{
    static std::weak_ptr<DataSourcesView> view;
    return view;
}

QIcon icon(const char* name) { return makeIcon(QString::fromLatin1(name), QColor(0xD8, 0xDA, 0xDD), 16); }

QLabel* greyLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QLatin1String(kGreyText));
    return label;
}

Btn* iconButton(const char* name, const QString& tip)
{
    auto* button = new Btn(QString(), tip);
    button->setIcon(icon(name));
    return button;
}

QSpinBox* spinBox(int low, int high, int step, int width)
{
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setFixedWidth(width);
    return box;
}

// One structural edit of the shown source; nothing without one.
void editCurrent(DataSourcesView& view, const std::function<void(DataSource&)>& change)
{
    if (const DataSource* s = currentSource(view))
        view.manager.edit(s->id, change, true);
}

// Gives a copy of the id, empty when the show has no sources. Callers can keep it across edits
// that change the list, where a pointer from currentSource could dangle.
std::string currentId(DataSourcesView& view)
{
    const DataSource* s = currentSource(view);
    return s ? s->id : std::string();
}

// The new source is a draft until the editor's OK: newDataSource gets the present list, and the
// show is not touched here. Cancelling therefore leaves nothing to undo.
void addSource(const ViewPtr& view, const std::string& type)
{
    DataSources& manager = view->manager;
    const std::string id =
        editDataSource(view->window.data(), manager, newDataSource(type, manager.store().state.dataSources), true);
    // The editor is modal and runs its own event loop, so the window can be gone when it returns;
    // the QPointer is then null and there is nothing left to draw.
    if (id.empty() || !view->window)
        return;
    // Redraws made while the editor was saving still had the old choice. Setting the id and
    // drawing once more brings the new source to the front.
    view->state.selectedId = id;
    rebuildView(*view);
}

void deleteCurrent(DataSourcesView& view)
{
    const DataSource* s = currentSource(view);
    if (!s)
        return;
    // Copied before the question is asked: the dialog runs an event loop in which the show may
    // change, and `s` points into the show's list.
    const std::string id = s->id;
    const QString question =
        QStringLiteral("Are you sure you want to remove the %1 Data Source? All settings will be lost.");
    if (!confirmQuestion(question.arg(QString::fromStdString(s->name)), QStringLiteral("Kavren")))
        return;
    view.manager.store().patch(
        [&](ProductionState& state) {
            // Erasing by id rather than by position removes the source that was asked about even
            // if the list was reordered meanwhile, and does nothing if it has already gone.
            std::erase_if(state.dataSources, [&](const DataSource& d) { return d.id == id; });
        },
        true);
    // An empty choice matches no source, so the next currentSource call falls back to the first
    // one left.
    view.state.selectedId.clear();
}

void removeAll(Store& store)
{
    if (!confirmQuestion(QStringLiteral("Are you sure you want to remove all Data Sources? All settings will be lost."),
                         QStringLiteral("Kavren")))
        return;
    store.patch([](ProductionState& state) { state.dataSources.clear(); }, true);
}

// The menu is built anew for each opening, so its entries fit the show as it is now. The actions
// use the window as context object: their connections end with it. The handlers take the view by
// value and need nothing from this function's stack.
void showAddMenu(const ViewPtr& view, QWidget* button)
{
    QMenu menu(button);
    for (const std::string& type : dataSourceTypes)
        QObject::connect(menu.addAction(QString::fromStdString(type)), &QAction::triggered, view->window.data(),
                         [view, type] { addSource(view, type); });
    menu.addSeparator();
    // Read once, before the menu opens. With an empty show Export and Remove All are grey, while
    // Import stays usable because it can fill an empty show.
    const bool any = !view->manager.store().state.dataSources.empty();
    QObject::connect(menu.addAction(QStringLiteral("Import")), &QAction::triggered, view->window.data(),
                     [view] { importDataSources(view->manager, view->window.data()); });
    QAction* exporting = menu.addAction(QStringLiteral("Export"));
    exporting->setEnabled(any);
    QObject::connect(exporting, &QAction::triggered, view->window.data(),
                     [view] { exportDataSources(view->manager, view->window.data()); });
    QAction* removing = menu.addAction(QStringLiteral("Remove All"));
    removing->setEnabled(any);
    QObject::connect(removing, &QAction::triggered, view->window.data(), [view] { removeAll(view->manager.store()); });
    // exec blocks until the menu closes, which is why the menu can live on the stack. The point is
    // the button's lower left corner in screen coordinates, so the menu drops down from it.
    menu.exec(button->mapToGlobal(button->rect().bottomLeft()));
}

QWidget* tabRow(const ViewPtr& view)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    Btn* add = iconButton("plus", QStringLiteral("Add Data Source"));
    QObject::connect(add, &QPushButton::clicked, add, [view, add] { showAddMenu(view, add); });
    layout->addWidget(add);
    view->tabs = new QTabBar;
    view->tabs->setObjectName(QStringLiteral("dataSourceTabs"));
    view->tabs->setExpanding(false);
    view->tabs->setDrawBase(false);
    // Qt sends index -1 when the last tab is removed. There is no tab data to read then, and the
    // stored choice is left as it is.
    QObject::connect(view->tabs, &QTabBar::currentChanged, view->tabs, [view](int index) {
        if (index < 0)
            return;
        // The id comes from the tab's data, not from its text or position, so two sources with the
        // same name stay distinct. Whoever adds a tab must set this data.
        view->state.selectedId = view->tabs->tabData(index).toString().toStdString();
        rebuildView(*view);
    });
    layout->addWidget(view->tabs, 1);
    return row;
}

// Returns a layout without a parent. Its widgets get their parent when sourcePanel adds the layout
// to the panel's own, so a row that is built must also be added there.
QHBoxLayout* topRow(const ViewPtr& view)
{
    auto* layout = new QHBoxLayout;
    layout->addWidget(new QLabel(QStringLiteral("Table")));
    view->tableChoice = new QComboBox;
    view->tableChoice->setObjectName(QStringLiteral("tableChoice"));
    view->tableChoice->setFixedWidth(220);
    // `activated` fires for a choice by the user but not when code sets the index. A redraw can
    // therefore fill and position this box without writing back to the show.
    QObject::connect(view->tableChoice, &QComboBox::activated, view->tableChoice, [view](int index) {
        const std::string id = currentId(*view);
        if (id.empty())
            return;
        // A table switch moves the cursor, as a row move does: not a change of the show's design.
        view->manager.edit(
            id,
            [index](DataSource& s) {
                // The position in the box is stored as the table's number, so the box must list
                // the tables in the source's own order. The row restarts at 0 because the old
                // number belonged to another table: row 40 may not exist in the new one.
                s.selectedTable = index;
                s.selectedRow = 0;
            },
            false);
        // Comes after the edit so that it works with the new table and row; before it, the old row
        // would be applied again.
        view->manager.apply(id);
    });
    layout->addWidget(view->tableChoice);

    auto* settings = new QPushButton(QStringLiteral("Settings"));
    // The editor takes the source by value, so what is typed there does not reach the show until
    // it is saved.
    QObject::connect(settings, &QPushButton::clicked, settings, [view] {
        if (const DataSource* s = currentSource(*view))
            editDataSource(view->window.data(), view->manager, *s, false);
    });
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    QObject::connect(remove, &QPushButton::clicked, remove, [view] { deleteCurrent(*view); });
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    refresh->setToolTip(QStringLiteral("Reload data now"));
    QObject::connect(refresh, &QPushButton::clicked, refresh, [view] {
        const std::string id = currentId(*view);
        if (id.empty())
            return;
        // An empty error text means success and stays silent. The callback captures neither the
        // view nor the window, so it can still run after the window has closed.
        view->manager.refresh(id, [](const QString& error) {
            if (!error.isEmpty())
                requestToast(QStringLiteral("Refresh failed: ") + error, 2500);
        });
    });
    for (QPushButton* b : {settings, remove, refresh})
        layout->addWidget(b);

    view->status = greyLabel(QString());
    view->status->setObjectName(QStringLiteral("dataSourceStatus"));
    view->status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(view->status, 1);
    view->noteAction = new Btn(QString(), QString());
    view->noteAction->hide();
    // The note is worked out again at the click instead of being kept from the last redraw, so the
    // action belongs to the source shown now. A note may have no action, and calling an empty
    // function would throw.
    QObject::connect(view->noteAction, &QPushButton::clicked, view->noteAction, [view] {
        if (const DataSource* s = currentSource(*view))
            if (const FedSourceNote note = fedSourceNote(*s); note.action)
                note.action();
    });
    layout->addWidget(view->noteAction);
    view->bindingsToggle = new Btn(QStringLiteral("Bindings"), QString());
    QObject::connect(view->bindingsToggle, &QPushButton::clicked, view->bindingsToggle, [view] {
        view->state.showBindings = !view->state.showBindings;
        // The bindings list is rebuilt only when its signature differs. Switching the panel does
        // not alter the bindings, so the old signature is dropped to force a fresh list.
        view->state.bindingsSignature.clear();
        rebuildView(*view);
    });
    layout->addWidget(view->bindingsToggle);
    return layout;
}

// Makes the frame only: the scroll area starts without content, and the rows belong to the later
// redraw. The fixed width leaves the rest of the middle row to the preview, which has the stretch.
QWidget* bindingsPanel(const ViewPtr& view)
{
    auto* panel = new QWidget;
    panel->setFixedWidth(300);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget;
    header->setStyleSheet(QStringLiteral("background:#1E2328;"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 2, 4, 2);
    headerLayout->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Bindings  (Title field \u2192 Column)"));
    title->setStyleSheet(QStringLiteral("color:#fff;font-weight:600;"));
    headerLayout->addWidget(title, 1);
    auto* match = new QPushButton(QStringLiteral("Match Names"));
    match->setToolTip(QStringLiteral("Binds every Title field that has no column yet to the column of the same name "
                                     "(field i1.Text \u2192 column i1)"));
    QObject::connect(match, &QPushButton::clicked, match, [view] {
        const std::string id = currentId(*view);
        if (!id.empty())
            view->manager.matchNames(id);
    });
    headerLayout->addWidget(match);
    layout->addWidget(header);
    view->bindingsScroll = new QScrollArea;
    view->bindingsScroll->setObjectName(QStringLiteral("bindingsList"));
    view->bindingsScroll->setWidgetResizable(true);
    layout->addWidget(view->bindingsScroll, 1);
    view->bindingsPanel = panel;
    return panel;
}

// The table is a read-only picker: cells cannot be edited, and clicking one selects its whole row,
// which then becomes the source's selected row.
QTableWidget* preview(const ViewPtr& view)
{
    auto* table = new QTableWidget;
    table->setObjectName(QStringLiteral("dataSourcePreview"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(20);
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table, [view, table] {
        const int row = table->currentRow();
        const DataSource* s = currentSource(*view);
        // Breaks the circle between table and show: select changes the show, the redraw marks that
        // row, and the mark signals here again with row equal to selectedRow, which ends it.
        // currentRow is -1 when the table has no current cell.
        if (s && row >= 0 && row != s->selectedRow)
            view->manager.select(s->id, row);
    });
    view->preview = table;
    return table;
}

QHBoxLayout* bottomRow(const ViewPtr& view)
{
    auto* layout = new QHBoxLayout;
    Btn* previous = iconButton("prev", QStringLiteral("Previous Row"));
    Btn* next = iconButton("next", QStringLiteral("Next Row"));
    // Both buttons share one handler that differs only in `delta`. What happens past the first or
    // last row is left to the manager's step, so the window needs no range check.
    for (auto [button, delta] : {std::pair{previous, -1}, std::pair{next, +1}})
        QObject::connect(button, &QPushButton::clicked, button, [view, delta] {
            const std::string id = currentId(*view);
            if (!id.empty())
                view->manager.step(id, delta);
        });
    view->autoNext = new Btn(QStringLiteral("Auto Next"), QStringLiteral("Automatically move to the next row"));
    QObject::connect(view->autoNext, &QPushButton::clicked, view->autoNext, [view] {
        editCurrent(*view, [](DataSource& s) {
            // Turning Auto Next on also lifts a pause, or it would be on yet stand still. Turning
            // it off leaves the pause flag alone.
            s.autoNext = !s.autoNext;
            if (s.autoNext)
                s.paused = false;
        });
    });
    // From one second to one day (86400 s). The lower bound keeps 0 from being stored as a waiting
    // time here.
    view->autoNextSeconds = spinBox(1, 86400, 1, 60);
    view->autoNextSeconds->setObjectName(QStringLiteral("autoNextSeconds"));
    // Unlike the table box's `activated`, valueChanged also fires when code sets a new value. A
    // redraw that sets this box has to hold its signals back, or it becomes an edit of the show;
    // the reload box below is the same.
    QObject::connect(view->autoNextSeconds, &QSpinBox::valueChanged, view->autoNextSeconds,
                     [view](int v) { editCurrent(*view, [v](DataSource& s) { s.autoNextSeconds = v; }); });
    view->loop = new Btn(QStringLiteral("Loop"), QStringLiteral("Return to the first row after the last row"));
    QObject::connect(view->loop, &QPushButton::clicked, view->loop,
                     [view] { editCurrent(*view, [](DataSource& s) { s.loop = !s.loop; }); });
    view->rowLabel = greyLabel(QString());
    view->rowLabel->setObjectName(QStringLiteral("rowLabel"));
    view->pause = iconButton("pause", QStringLiteral("Pause / resume Auto Next"));
    QObject::connect(view->pause, &QPushButton::clicked, view->pause,
                     [view] { editCurrent(*view, [](DataSource& s) { s.paused = !s.paused; }); });
    // The top is one day in milliseconds. Qt shows the special text at the minimum, so 0 reads
    // "Off", and one step up from there gives 1000.
    view->reload = spinBox(0, 86400000, 1000, 80);
    view->reload->setObjectName(QStringLiteral("reloadInterval"));
    view->reload->setSpecialValueText(QStringLiteral("Off"));
    view->reload->setToolTip(kReloadTip);
    QObject::connect(view->reload, &QSpinBox::valueChanged, view->reload,
                     [view](int v) { editCurrent(*view, [v](DataSource& s) { s.updateMs = v; }); });

    // The element type is spelled out because the list mixes Btn and QSpinBox pointers, from which
    // the compiler cannot deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{previous, next, view->autoNext, view->autoNextSeconds})
        layout->addWidget(w);
    layout->addWidget(new QLabel(QStringLiteral("Seconds")));
    layout->addWidget(view->loop);
    layout->addSpacing(8);
    layout->addWidget(view->rowLabel);
    layout->addStretch(1);
    layout->addWidget(view->pause);
    layout->addWidget(new QLabel(QStringLiteral("Update data every")));
    layout->addWidget(view->reload);
    layout->addWidget(new QLabel(QStringLiteral("Milliseconds")));
    return layout;
}

// Calls the four builders that fill in the view's widget pointers for one source. All must have
// run before the first rebuildView, since the pointers are null until then. The stretch of 1 gives
// spare height to the middle row.
QWidget* sourcePanel(const ViewPtr& view)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(topRow(view));
    auto* middle = new QHBoxLayout;
    middle->addWidget(preview(view), 1);
    middle->addWidget(bindingsPanel(view));
    layout->addLayout(middle, 1);
    layout->addLayout(bottomRow(view));
    view->sourcePanel = panel;
    return panel;
}

// Offers the same add menu as the plus button in the tab row, so a show without sources can be
// filled from here as well.
QWidget* emptyState(const ViewPtr& view)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    QLabel* text = greyLabel(QStringLiteral("No Data Sources. Click + to add an Excel/CSV, Google Sheets, JSON, RSS, "
                                            "Text or XML Data Source."));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("+  Add Data Source"));
    QObject::connect(add, &QPushButton::clicked, add, [view, add] { showAddMenu(view, add); });
    row->addStretch(1);
    row->addWidget(add);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    view->emptyState = panel;
    return panel;
}

}  // namespace

// Two things can end a window: the view may be freed, or the view may still be held by a running
// handler while its window is already destroyed. Testing the QPointer as well makes both cases
// read as "not open".
std::shared_ptr<DataSourcesView> openDataSourcesView()
{
    const ViewPtr view = openView().lock();
    return view && view->window ? view : nullptr;
}

void openDataSources(DataSources& manager)
{
    // A second call raises the open window and ignores `manager`; the window keeps the one it was
    // opened with.
    if (const ViewPtr open = openDataSourcesView()) {
        open->window->raise();
        open->window->activateWindow();
        return;
    }
    auto view = std::make_shared<DataSourcesView>(manager);
    Store& store = manager.store();
    const auto& sources = store.state.dataSources;
    view->state.selectedId = sources.empty() ? std::string() : sources.front().id;
    auto* window = new Window(QStringLiteral("Data Sources"), 1000, 620, MainWindow::instance(), true);
    window->setSizeGripEnabled(true);
    window->hideFooter();
    // Set before the rows are built, as their handlers pass this pointer on as dialog parent and
    // connection context.
    view->window = window;
    window->bodyLayout->addWidget(tabRow(view));
    window->bodyLayout->addWidget(sourcePanel(view), 1);
    window->bodyLayout->addWidget(emptyState(view), 1);
    // With the window as context, Qt drops this connection when the window is destroyed, and with
    // it the handler's hold on the view. With no context the store would keep calling into dead
    // widgets.
    QObject::connect(&store, &Store::changed, window, [view] { rebuildView(*view); });
    openView() = view;
    // The first draw comes last, when all the widgets exist, and before show, so the window does
    // not appear with empty controls.
    rebuildView(*view);
    window->show();
}

}  // namespace kvn
