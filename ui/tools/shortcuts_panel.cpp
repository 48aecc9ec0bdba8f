// The Shortcuts Panel: the machine's shortcuts as a grid of tiles, rebuilt
// when the shortcuts change and only repainted when the tally changes.
#include "ui/tools/shortcut_tile.h"
#include "ui/tools/tool_helpers.h"
#include "ui/tools/tool_windows.h"

#include "app/settings_tabs.h"
#include "engine/engine.h"
#include "model/json_fields.h"
#include "model/store.h"
#include "ui/main/window_glue.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace kvn {

namespace {

// Turns null by itself when the window is destroyed.
QPointer<Window> gShortcuts;

struct PanelState {
    Engine* engine = nullptr;
    QScrollArea* area = nullptr;
    // No JSON list dumps as "-", so the first build goes through even with no shortcuts, whose
    // signature is "[]".
    std::string signature = "-";
};

void repaintTiles(QWidget* content)
{
    content->update();
    for (QWidget* child : content->findChildren<QWidget*>())
        if (child->property("tile").toBool())
            child->update();
}

// Serves both the settings and the tally signal. The JSON text of the shortcuts tells them apart:
// unchanged text means the tiles stay and are only repainted, which makes them read the tally
// again.
void buildTiles(PanelState& s)
{
    const std::vector<Shortcut>& shortcuts = s.engine->store().settings.shortcuts;
    const std::string signature = Json(shortcuts).dump();
    if (signature == s.signature) {
        if (QWidget* content = s.area->widget())
            repaintTiles(content);
        return;
    }
    s.signature = signature;
    auto* content = new QWidget;
    content->setStyleSheet(QStringLiteral("background:#101317;"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(6);
    const int columns = shortcutColumns(s.area->viewport()->width());
    int placed = 0;
    for (const Shortcut& shortcut : shortcuts) {
        if (shortcut.disabled)
            continue;
        // Disabled shortcuts take no cell, since placed counts only the tiles added. With 5
        // columns the seventh tile, placed 6, goes to row 1, column 1.
        grid->addWidget(new ShortcutTile(*s.engine, shortcut, content), placed / columns, placed % columns,
                        Qt::AlignLeft | Qt::AlignTop);
        ++placed;
    }
    if (placed == 0) {
        auto* none = new QLabel(QStringLiteral("No shortcuts have been created. Click Edit to add Shortcuts."));
        none->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
        grid->addWidget(none, 0, 0);
    }
    // An empty row and column past the tiles take up the spare space, which keeps the tiles
    // together at the top left.
    grid->setRowStretch(placed / columns + 1, 1);
    grid->setColumnStretch(columns, 1);
    // The old tiles may be inside their own click: they go when it returns.
    if (QWidget* old = s.area->takeWidget())
        old->deleteLater();
    // setWidget deletes a widget the area still holds at once, so the old one has to be taken out
    // before this call. The area then owns the new content.
    s.area->setWidget(content);
}

Window* buildShortcutsPanel(Engine& engine)
{
    auto* window = new Window(QStringLiteral("Shortcuts"), 780, 500, mainWindow(), true);
    window->setSizeGripEnabled(true);
    window->bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Shared by the copies of the build lambda, so the state lives as long as a connection can
    // still call it.
    auto s = std::make_shared<PanelState>();
    s->engine = &engine;
    s->area = new QScrollArea;
    s->area->setWidgetResizable(true);
    s->area->setStyleSheet(QStringLiteral("QScrollArea{background:#101317;border:none;}"));
    window->bodyLayout->addWidget(s->area, 1);
    QPushButton* web = window->addButton(QStringLiteral("Web Controller"), false, true);
    QPushButton* edit = window->addButton(QStringLiteral("Edit"), false, false);
    const auto build = [s] { buildTiles(*s); };
    // The window is the context of these connections, so they end with it and never reach a
    // deleted scroll area.
    QObject::connect(&engine.store(), &Store::settingsChanged, window, build);
    QObject::connect(&engine, &Engine::tallyChanged, window, build);
    QObject::connect(web, &QPushButton::clicked, window, [] { runFunctionOrNotice(QStringLiteral("webController")); });
    QObject::connect(edit, &QPushButton::clicked, window, [] { openSettings(QStringLiteral("shortcuts")); });
    // Waits for the event loop, so that the first column count is not taken from a viewport still
    // under construction.
    QTimer::singleShot(0, window, build);
    return window;
}

}  // namespace

void openShortcutsPanel(Engine& engine)
{
    if (Window* window = raiseOrCreate(gShortcuts, [&engine] { return buildShortcutsPanel(engine); }))
        window->show();
}

// Null while no panel window exists.
QWidget* shortcutsPanelWindow() { return gShortcuts.data(); }

}  // namespace kvn
