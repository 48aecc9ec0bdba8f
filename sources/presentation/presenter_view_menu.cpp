// The Presenter View's menu entries: every action writes one param through
// setPresenterParam, so the running view follows by apply.
#include "sources/presentation/presenter_view_menu.h"

#include "app/engine_host.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "sources/presentation/presenter_view_source.h"
#include "app/log.h"

#include <QActionGroup>
#include <QMenu>

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// The same test decides which inputs get the create entry and which are listed as decks in the
// submenu, so the two always agree.
bool menuShowsDeck(const InputState& input) { return inputKind(input.type).slides == Slides::Pages; }

QAction* checkable(QMenu* menu, const QString& text, bool checked)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

}  // namespace

std::string createPresenterView(EngineHost& host, const std::string& deckKey)
{
    // The pointer is read only to build the title, which is complete before addInput runs, so
    // nothing reads it after the show has changed.
    const InputState* deck = host.store().inputByKey(deckKey);
    if (!deck)
        return {};
    InputSource source;
    // Apart from the deck, these equal the defaults in PresenterParams, so a changed default has
    // to be changed in both places.
    source.params = JsonValue(Json{{"deck", deckKey}, {"layout", "SlidesNotes"}, {"notesSize", 44}, {"clock", true}});
    return host.addInput(kPresenterViewType, source, deck->title + " - Presenter", {});
}

void fillPresenterViewMenu(QMenu* menu, Store& store, const std::string& inputKey)
{
    const InputState* input = store.inputByKey(inputKey);
    if (!input)
        return;
    const PresenterParams params = presenterParams(*input);
    // The handlers run after this function has returned, so key and value are copied into them.
    // The name stays a bare pointer and must be a string literal; the store is held by reference
    // and must outlive the menu.
    const auto set = [&store, inputKey](const char* name, Json value) {
        return [&store, inputKey, name, value] { setPresenterParam(store, inputKey, name, value); };
    };
    QMenu* decks = menu->addMenu(QStringLiteral("Presentation"));
    for (const InputState& deck : store.state.inputs)
        if (menuShowsDeck(deck))
            QObject::connect(checkable(decks, QStringLiteral("%1 %2").arg(deck.number).arg(QString::fromStdString(deck.title)),
                                       deck.key == params.deck),
                             &QAction::triggered, menu, set("deck", deck.key));
    menu->addSection(QStringLiteral("Layout"));
    // The tick compares the stored string itself, so a value outside the table ticks no row.
    for (const PresenterLayoutRow& row : presenterLayouts())
        QObject::connect(checkable(menu, QString::fromUtf8(row.menuText), params.layout == row.value),
                         &QAction::triggered, menu, set("layout", row.value));
    menu->addSection(QStringLiteral("Notes size"));
    // Only an exact match is ticked: 44 ticks Medium, 50 ticks nothing.
    for (const PresenterNotesSize& size : presenterNotesSizes())
        QObject::connect(checkable(menu, QString::fromUtf8(size.name), params.notesSize == size.pixels),
                         &QAction::triggered, menu, set("notesSize", size.pixels));
    menu->addSeparator();
    // The action has already toggled when triggered fires, so the flag it passes is the new state
    // and is stored as it is.
    QObject::connect(checkable(menu, QStringLiteral("Show the clock"), params.clock), &QAction::triggered, menu,
                     [&store, inputKey](bool on) { setPresenterParam(store, inputKey, "clock", on); });
}

void addPresenterViewMenus(InputMenuRegistry& menus, EngineHost& host)
{
    menus.add(InputMenuItem{
        .title = QStringLiteral("Create Presenter View Input"),
        .appliesTo = menuShowsDeck,
        .action =
            [&host](const std::string& key) {
                // An exception while adding the input ends here as a log line. The returned key is
                // ignored, so a deck that is already gone simply does nothing.
                try {
                    createPresenterView(host, key);
                } catch (const std::exception& error) {  // a full show
                    logWarning(QStringLiteral("Presenter View: ") + QString::fromUtf8(error.what()));
                }
            },
        .buildMenu = {},
        .inCardMenu = false,
    });
    menus.add(InputMenuItem{
        .title = QStringLiteral("Presenter View"),
        .appliesTo = [](const InputState& input) { return input.type == kPresenterViewType; },
        .action = {},
        .buildMenu = [&host](QMenu* menu, const std::string& key) { fillPresenterViewMenu(menu, host.store(), key); },
        .inCardMenu = false,
    });
}

}  // namespace kvn
