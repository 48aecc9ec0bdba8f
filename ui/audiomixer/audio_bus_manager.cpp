/*
 * Lets the user switch which audio buses an input plays on, in a grid of toggles. Changes of the
 * filter and of the store both end in refreshGrid, which compares a signature of what shapes the
 * grid, has rebuildGrid replace the widgets only when it differs, and then has updateCells set the
 * toggles. A click sets no toggle directly here: it runs a function on the engine, and the store's
 * change signal leads back to the same refresh. The combo box entries and the row test both come
 * from kindFilters, so they agree on the texts.
 */
#include "ui/audiomixer/audio_bus_manager.h"

#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/audio_settings_window.h"
#include "ui/audiomixer/mixer_prefs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace kvn {

namespace {

// The fixed filter entries and the input type each shows; "All" shows every
// type. The calls' and meetings' kinds follow, from the kinds' registry.
struct KindFilter {
    // The views own nothing: what they point at must outlive the filter.
    std::string_view entry;
    // Compared with the input's type; empty matches every type.
    std::string_view type;
};
// Entry and type may differ: "Audio" shows inputs of type "AudioFile". The order here is the order
// in the combo box.
const KindFilter kKindFilters[] = {
    {"All", {}},
    {"Video", "Video"},
    {"List", "List"},
    {"Camera", "Camera"},
    {"NDI", "NDI"},
    {"OMT", "OMT"},
    {"Stream / SRT", "Stream"},
    {"Audio", "AudioFile"},
    {"Audio Input", "AudioInput"},
    {"Instant Replay", "Replay"},
    {"Web Browser", "Browser"},
};

// The fixed entries, then a call's or meeting's kind each, by its label.
std::vector<KindFilter> kindFilters()
{
    std::vector<KindFilter> filters(std::begin(kKindFilters), std::end(kKindFilters));
    for (const InputKind& kind : inputKinds())
        if (kind.conference())
            filters.push_back({kind.shownName(), kind.name});
    return filters;
}

// A string view need not end in a zero, so the size is passed along.
QString entryText(const KindFilter& filter)
{
    return QString::fromUtf8(filter.entry.data(), qsizetype(filter.entry.size()));
}

// Categories 1 to 6; category 0 ("None") has no entry.
const char* const kCategoryNames[] = {"Red", "Green", "Orange", "Purple", "Aqua", "Blue"};

// Holds the input's key, not a pointer, because the store's inputs can change between two
// refreshes. The button pointer turns null when the button is deleted.
struct Cell {
    std::string key;
    char bus;
    QPointer<Btn> button;
};

struct Grid {
    QWidget* host = nullptr;
    QComboBox* filter = nullptr;
    QLabel* count = nullptr;
    std::vector<Cell> cells;
    // Signature of the last build. It starts empty, and a real one has at least its separator, so
    // the first refresh always builds.
    QString signature;
};

// The pointer clears itself when the window is destroyed, and the next open then makes a new one.
QPointer<Window>& openWindow()
{
    static QPointer<Window> window;
    return window;
}

// Separators keep neighbouring fields from running together. Filter "All", buses "MA" and an input
// of category 2, key "k", title "Cam" with sound give All, MA, then 2, k, Cam, 1. The routing is
// left out on purpose of speed: switching a bus alone needs updateCells, not new widgets.
QString signatureOf(const QString& filter, const std::string& buses, const ProductionState& show)
{
    QString signature = filter + QLatin1Char('\x1f') + QString::fromStdString(buses);
    for (const InputState& input : show.inputs)
        signature += QStringLiteral("\x1e%1\x1f%2\x1f%3\x1f%4")
                         .arg(input.category)
                         .arg(QString::fromStdString(input.key), QString::fromStdString(input.title))
                         .arg(input.hasAudio ? 1 : 0);
    return signature;
}

// Sets the toggles from the store; a cell whose input or button is gone is passed over.
void updateCells(const Store& store, const Grid& grid)
{
    for (const Cell& cell : grid.cells) {
        const InputState* input = store.inputByKey(cell.key);
        if (cell.button && input)
            cell.button->setOn(input->audio.buses.to(AudioBusId::fromLetterOrMaster(cell.bus)));
    }
}

void rebuildGrid(Engine& engine, Grid& grid, const std::string& buses)
{
    const Store& store = engine.store();
    grid.cells.clear();
    // A widget holds one layout at a time, so the old one goes before the new one is made on the
    // same host.
    delete grid.host->layout();
    // The old children are deleted later, since a rebuild may start while one of them is still
    // handling its click; hiding them keeps them from showing until then. This must run before new
    // children are added, or it would remove those too.
    for (QWidget* child : grid.host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    auto* layout = new QGridLayout(grid.host);
    layout->setSpacing(2);
    layout->setContentsMargins(6, 6, 6, 6);
    // Column 0 holds the gear and column 1 the name, so bus i sits in column i + 2: for "MA", M is
    // in column 2 and A in column 3.
    for (std::size_t i = 0; i < buses.size(); ++i) {
        auto* label = new QLabel(QString(QChar::fromLatin1(buses[i])), grid.host);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("font-weight:700;color:#fff;"));
        layout->addWidget(label, 0, int(i) + 2);
    }
    const QString filter = grid.filter->currentText();
    int row = 1;
    for (const InputState& input : store.state.inputs) {
        // The row number does not advance for a hidden input, so the grid has no gaps.
        if (!busManagerShows(filter, input, store.state.categoryNames))
            continue;
        // The click handlers copy the key: a reference to the input could dangle once the store's
        // list changes.
        const std::string key = input.key;
        auto* gear = new Btn(QString(), QStringLiteral("Audio Settings"), grid.host);
        gear->setIcon(makeIcon(QStringLiteral("gear"), QColor(QStringLiteral("#D8DADD")), 16));
        gear->setFixedSize(26, 26);
        QObject::connect(gear, &QPushButton::clicked, gear, [&engine, key] { openAudioSettings(engine, key); });
        layout->addWidget(gear, row, 0);
        auto* name = new QLabel(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                                grid.host);
        name->setMinimumWidth(200);
        layout->addWidget(name, row, 1);
        for (std::size_t i = 0; i < buses.size(); ++i) {
            auto* toggle = new Btn(QString(), QString(), grid.host);
            toggle->setFixedSize(32, 32);
            toggle->setProperty("bus", QString(QChar::fromLatin1(buses[i])));
            const std::string letter(1, buses[i]);
            QObject::connect(toggle, &QPushButton::clicked, toggle, [&engine, key, letter] {
                engine.tryExecute(makeFunctionCall("AudioBus", key, letter));
            });
            layout->addWidget(toggle, row, int(i) + 2);
            grid.cells.push_back({key, buses[i], toggle});
        }
        ++row;
    }
    // The spare room goes to the row and column after the last used ones, which keeps the cells
    // together at the top left.
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(int(buses.size()) + 2, 1);
    // Row 0 is the header and row is one past the last input: after three inputs row is 4 and the
    // text reads "3 audio inputs".
    const int rows = row - 1;
    grid.count->setText(QStringLiteral("%1 audio input%2").arg(rows).arg(rows == 1 ? QString() : QStringLiteral("s")));
}

void refreshGrid(Engine& engine, Grid& grid)
{
    const Store& store = engine.store();
    const std::string buses = busManagerBuses(store.settings);
    const QString signature = signatureOf(grid.filter->currentText(), buses, store.state);
    if (signature != grid.signature) {
        grid.signature = signature;
        rebuildGrid(engine, grid, buses);
    }
    // Runs after a rebuild too, because new toggles are made without their state.
    updateCells(store, grid);
}

}  // namespace

QStringList busManagerFilters(const std::vector<std::string>& categoryNames)
{
    QStringList entries;
    for (const KindFilter& filter : kindFilters())
        entries << entryText(filter);
    // The names are indexed by category number, with slot 0 unused. A list of three names covers
    // categories 1 and 2; 3 to 6 fall back to "Orange", "Purple", "Aqua" and "Blue".
    for (std::size_t j = 1; j <= 6; ++j)
        entries << (categoryNames.size() > j ? QString::fromStdString(categoryNames[j])
                                             : QString::fromLatin1(kCategoryNames[j - 1]));
    return entries;
}

bool busManagerShows(const QString& filter, const InputState& input, const std::vector<std::string>& categoryNames)
{
    if (!input.hasAudio)
        return false;
    // Kinds are tried before categories, so a category named "Camera" filters by the input type.
    for (const KindFilter& kind : kindFilters())
        if (filter == entryText(kind))
            return kind.type.empty() || input.type == kind.type;
    // The default name is accepted beside the show's own name for the category.
    for (std::size_t j = 1; j <= 6; ++j) {
        const bool named = filter == QLatin1String(kCategoryNames[j - 1]) ||
                           (categoryNames.size() > j && filter == QString::fromStdString(categoryNames[j]));
        if (named)
            return input.category == int(j);
    }
    // A text that matches no entry hides nothing.
    return true;
}

// Keeps the order of kAudioBuses: with devices on A and C the result is "MAC".
std::string busManagerBuses(const AppSettings& settings)
{
    std::string buses = "M";
    for (const AudioBusId bus : kAudioBuses)
        if (busHasOutput(settings, bus.letter()))
            buses += bus.letter();
    return buses;
}

Window* audioBusManagerWindow()
{
    return openWindow().data();
}

void openAudioBusManager(Engine& engine)
{
    if (Window* open = openWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Audio Bus Manager"), 640, 480, MainWindow::instance(), true);
    openWindow() = window;
    // The connections below share the grid. Their context is the window, so they end with it and
    // release the grid.
    auto grid = std::make_shared<Grid>();
    auto* top = new QHBoxLayout;
    grid->filter = new QComboBox(window->body);
    // Filled before the signal is connected, so the first entry becoming current starts no
    // refresh.
    grid->filter->addItems(busManagerFilters(engine.store().state.categoryNames));
    grid->count = new QLabel(window->body);
    grid->count->setStyleSheet(QStringLiteral("color:#8A939C;"));
    top->addWidget(grid->filter);
    top->addWidget(grid->count);
    top->addStretch(1);
    window->bodyLayout->addLayout(top);
    auto* scroll = new QScrollArea(window->body);
    scroll->setWidgetResizable(true);
    // Made without a parent; the scroll area takes ownership in setWidget.
    grid->host = new QWidget;
    // Scoped to the host: a sheet for its children too would hide the toggles' on look.
    grid->host->setObjectName(QStringLiteral("busGrid"));
    grid->host->setAttribute(Qt::WA_StyledBackground);
    grid->host->setStyleSheet(QStringLiteral("#busGrid{background:#0A0F14;}"));
    scroll->setWidget(grid->host);
    window->bodyLayout->addWidget(scroll, 1);

    refreshGrid(engine, *grid);
    QObject::connect(grid->filter, &QComboBox::currentTextChanged, window,
                     [&engine, grid] { refreshGrid(engine, *grid); });
    QObject::connect(&engine.store(), &Store::changed, window, [&engine, grid] { refreshGrid(engine, *grid); });
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    window->show();
}

}  // namespace kvn
